// Appended to game.js: hands the page the file system objects it mounts and syncs.
Module['FS'] = FS;
Module['IDBFS'] = IDBFS;
