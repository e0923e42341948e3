// The page's files: read-only, in memory, registered by the program at start (the driver file).
// The few system calls the C library makes for them are answered here, in place of Emscripten's
// whole file system, which would double the page's script.
mergeInto(LibraryManager.library, {
  $PageFiles: {
    files: {},  // normalised path -> bytes
    open: {},   // descriptor -> {data, position}
    next: 3,
    find: function(path) {
      path = UTF8ToString(path).replace(/^(\.\/)+/, '').replace(/^\/+/, '');
      return PageFiles.files.hasOwnProperty(path) ? PageFiles.files[path] : null;
    },
  },

  PageAddFile__deps: ['$PageFiles'],
  PageAddFile: function(path, bytes, size) {
    PageFiles.files[UTF8ToString(path).replace(/^\/+/, '')] = HEAPU8.slice(bytes, bytes + size);
  },

  __syscall_stat64__deps: ['$PageFiles'],
  __syscall_stat64: function(path, buf) {
    var data = PageFiles.find(path);
    if (!data) return -{{{ cDefine('ENOENT') }}};
    HEAPU8.fill(0, buf, buf + {{{ C_STRUCTS.stat.__size__ }}});
    {{{ makeSetValue('buf', C_STRUCTS.stat.st_mode, '0x8124', 'i32') }}};  // a file, r--r--r--
    {{{ makeSetValue('buf', C_STRUCTS.stat.st_nlink, '1', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.stat.st_size, 'data.length', 'i64') }}};
    {{{ makeSetValue('buf', C_STRUCTS.stat.st_blksize, '4096', 'i32') }}};
    return 0;
  },

  __syscall_open__deps: ['$PageFiles'],
  __syscall_open: function(path, flags, varargs) {
    var data = PageFiles.find(path);
    if (!data) return -{{{ cDefine('ENOENT') }}};
    if ((flags & {{{ cDefine('O_ACCMODE') }}}) !== {{{ cDefine('O_RDONLY') }}})
      return -{{{ cDefine('EACCES') }}};
    var fd = PageFiles.next++;
    PageFiles.open[fd] = {data: data, position: 0};
    return fd;
  },

  __syscall_fcntl64: function(fd, cmd, varargs) { return 0; },
  __syscall_ioctl: function(fd, op, varargs) { return -{{{ cDefine('ENOTTY') }}}; },

  fd_read__deps: ['$PageFiles'],
  fd_read: function(fd, iov, iovcnt, pnum) {
    var file = PageFiles.open[fd];
    if (!file) return {{{ cDefine('EBADF') }}};
    var total = 0;
    for (var i = 0; i < iovcnt; ++i) {
      var ptr = {{{ makeGetValue('iov', 'i * 8', 'i32') }}} >>> 0;
      var len = {{{ makeGetValue('iov', 'i * 8 + 4', 'i32') }}} >>> 0;
      var part = file.data.subarray(file.position, file.position + len);
      HEAPU8.set(part, ptr);
      file.position += part.length;
      total += part.length;
      if (part.length < len) break;
    }
    {{{ makeSetValue('pnum', 0, 'total', 'i32') }}};
    return 0;
  },

  fd_seek__deps: ['$PageFiles'],
  fd_seek: function(fd, {{{ defineI64Param('offset') }}}, whence, newOffset) {
    {{{ receiveI64ParamAsI32s('offset') }}}
    var file = PageFiles.open[fd];
    if (!file) return {{{ cDefine('ESPIPE') }}};
    var base = whence === {{{ cDefine('SEEK_CUR') }}} ? file.position :
               whence === {{{ cDefine('SEEK_END') }}} ? file.data.length : 0;
    var position = base + offset_low;
    if (offset_high !== (offset_low < 0 ? -1 : 0) || position < 0) return {{{ cDefine('EINVAL') }}};
    file.position = position;
    {{{ makeSetValue('newOffset', '0', 'position', 'i64') }}};
    return 0;
  },

  fd_close__deps: ['$PageFiles'],
  fd_close: function(fd) {
    if (!PageFiles.open[fd]) return {{{ cDefine('EBADF') }}};
    delete PageFiles.open[fd];
    return 0;
  },
});
