#pragma once
// The system calls the save file goes through, as a table of operations.
//
// Owner: save/save_file.cpp, the only caller. They are the plain system calls for the whole
// run; a test swaps an entry to make one call fail with a chosen error and puts the table
// back afterwards (restoreSaveFileCalls), so every failure of a save can be shown to keep
// the old file whole.
#include <sys/types.h>

struct SaveFileCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* buffer, size_t size);
    ssize_t (*write)(int fd, const void* buffer, size_t size);
    int (*fchmod)(int fd, mode_t mode);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
    int (*unlink)(const char* path);
};

extern SaveFileCalls saveFileCalls;

// Back to the plain system calls.
void restoreSaveFileCalls();
