// SPDX-License-Identifier: MIT
// The runtime's own functions that the web edition replaces.
mergeInto(LibraryManager.library, {
  // The runtime's fsync with Asyncify copies the whole mounted folder to IndexedDB at each
  // call. Here a written file is stored once, by the machine's file store, when it is complete;
  // the in-memory files have nothing to flush.
  fd_sync__deps: ['$SYSCALLS'],
  fd_sync__sig: 'ii',
  fd_sync: function(fd) {
    SYSCALLS.getStreamFromFD(fd);
    return 0;
  },
});
