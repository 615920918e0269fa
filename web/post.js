// Appended to game.js: hands the page the file system it links the shipped files into and
// copies the player's own files out of.
Module['FS'] = FS;
