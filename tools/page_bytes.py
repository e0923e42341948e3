#!/usr/bin/env python3
"""Where the web page's bytes go: its WebAssembly module's code by kind (the C++ run-time, zlib,
the program...), its data, and the script beside it.

  tools/page_bytes.py MODULE.wasm [SCRIPT.js]  [--list KIND]

MODULE must keep its function names: configure the WebAssembly build with
-DMATRIX_PLANE_PAGE_NAMES=ON (build-web/entries/page/matrix-plane.wasm then has them; the names
change nothing else). --list KIND prints that kind's functions, largest first. The sizes are of the
module as Emscripten writes it, before the page deflates it; each row's "deflated" is that part
alone through zlib at level 9, a guide to what it costs in the page.
"""
import re
import sys
import zlib

ZLIB = {
    'compress2', 'compressBound', 'compress', 'build_tree', 'send_tree', 'scan_tree', 'pqdownheap',
    'gen_bitlen', 'gen_codes', 'bi_flush', 'bi_windup', 'bi_reverse', 'compress_block',
    'build_bl_tree', 'send_all_trees', 'init_block', 'detect_data_type', 'longest_match',
    'fill_window', 'read_buf', 'lm_init', 'putShortMSB', 'flush_pending', 'zcalloc', 'zcfree',
    'slide_hash', 'copy_block', 'uncompress', 'uncompress2', 'inflate_fast', 'inflate_table',
    'updatewindow', 'fixedtables', 'zmemcpy', 'zmemzero',
}

# (kind, pattern on the demangled name), first match wins.
KINDS = [
    ('zlib', r'^(deflate|inflate|_tr_|crc32|adler32)'),
    ('C++ run-time: exceptions, RTTI', r'__cxa_|__cxxabiv1|_Unwind|__dynamic_cast|std::exception|'
     r'std::bad_|logic_error|runtime_error|length_error|out_of_range|std::terminate|__gxx|'
     r'type_info|__throw_|abort_message|^invoke_|^dynCall_|^legalstub\$dynCall|'
     r'^legalfunc\$invoke|setThrew|getTempRet|__resumeException'),
    ('C++ run-time: iostream, locale', r'locale|basic_ios|ostream|istream|streambuf|ctype|num_put|'
     r'num_get|ios_base|codecvt|collate|numpunct|moneypunct|time_get|time_put'),
    ('C++ run-time: std::filesystem, system_error', r'__fs::filesystem|error_code|'
     r'error_category|system_error|__do_message|generic_category|system_category'),
    ('C library: printf, FILE, strftime', r'^(printf_core|pop_arg|fmt_|vsnprintf|snprintf|'
     r'vfprintf|fprintf|printf|sn_write|out|pad|getint|wctomb|wcrtomb|frexp|__stdio|fwrite|'
     r'__fwritex|__towrite|fputs|puts|fputc|__overflow|vsniprintf|__lockfile|__unlockfile|fflush|'
     r'__ofl|__fmodeflags|fopen|fclose|fread|__toread|__uflow|ferror|__fdopen|strftime|'
     r'__strftime|strerror|__strerror)'),
    ('allocator (emmalloc)', r'emmalloc|^malloc$|^free$|^calloc|^realloc|sbrk|claim_more_memory|'
     r'attempt_allocate|memalign|^operator new|^operator delete|aligned_alloc|'
     r'^(create_memory_region|link_to_free_list|unlink_from_free_list|'
     r'compute_free_list_bucket|allocate_memory)$'),
    ('Asyncify', r'^asyncify_'),
    ('C library: the rest', r'^(mem|str|__stpcpy|__strchrnul|isdigit|isspace|tolower|toupper|'
     r'__errno|__syscall|__wasi|abort|exit|_Exit|__funcs_on_exit|__libc|__emscripten|emscripten_|'
     r'stack|_emscripten|__time|time|clock_gettime|gmtime|localtime|__localtime|__secs_to_tm|'
     r'__tm_to|mktime|__tz|__stack|fcntl|open$|close$|read$|lseek|__lseek|getenv|dummy|__ctype|'
     r'atoi|strtol|strtod|__intscan|__shlim|__shgetc|__floatscan|scalbn|copysign|fmod|nanosleep|'
     r'__wasm_call_ctors|__original_main|_start|stat$|__fstat|fstat|__stat|getcwd|'
     r'__ashlti3|__lshrti3|__multi3|__udivti3|__umodti3|__divti3|__modti3|__udivmodti4|'
     r'__fixtfdi|__floatditf|__addtf3|__multf3|__subtf3|__extenddftf2|__trunctfdf2|__letf2|'
     r'__getf2|__unordtf2|__eqtf2|__netf2|sqrt|ldexp|fabs|floor|ceil|round|trunc)'),
    ('C++ run-time: strings, vectors, deques', r'^(void )?std::__2::'),
]


def Leb(data, at):
    value = shift = 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7f) << shift
        shift += 7
        if byte < 0x80:
            return value, at


def ReadModule(data):
    """Sections (id or custom name, size) and function bodies (name, size)."""
    sections, names, bodies, imported = [], {}, [], 0
    at = 8
    while at < len(data):
        kind = data[at]
        size, at = Leb(data, at + 1)
        end = at + size
        if kind == 0:
            length, inner = Leb(data, at)
            name = data[inner:inner + length].decode()
            sections.append(('custom ' + name, size))
            inner += length
            while name == 'name' and inner < end:
                sub = data[inner]
                sub_size, inner = Leb(data, inner + 1)
                sub_end = inner + sub_size
                if sub == 1:
                    count, inner = Leb(data, inner)
                    for _ in range(count):
                        index, inner = Leb(data, inner)
                        length, inner = Leb(data, inner)
                        names[index] = data[inner:inner + length].decode('utf-8', 'replace')
                        inner += length
                inner = sub_end
        else:
            sections.append((kind, size))
            if kind == 2:  # imports: functions among them take the first indices
                count, inner = Leb(data, at)
                for _ in range(count):
                    for _ in range(2):
                        length, inner = Leb(data, inner)
                        inner += length
                    what = data[inner]
                    inner += 1
                    if what == 0:
                        _, inner = Leb(data, inner)
                        imported += 1
                    elif what in (1, 2):
                        if what == 1:
                            inner += 1
                        flags = data[inner]
                        _, inner = Leb(data, inner + 1)
                        if flags & 1:
                            _, inner = Leb(data, inner)
                    else:
                        inner += 2
            elif kind == 10:
                count, inner = Leb(data, at)
                for i in range(count):
                    length, body = Leb(data, inner)
                    bodies.append((imported + i, data[body:body + length]))
                    inner = body + length
        at = end
    return sections, [(names.get(i, f'function {i}'), body) for i, body in bodies]


def Kind(name):
    if name in ZLIB:
        return 'zlib'
    for kind, pattern in KINDS:
        if re.search(pattern, name):
            return kind
    return 'the program (and its libraries\' templates)'


def main():
    args = sys.argv[1:]
    listed = None
    if '--list' in args:
        at = args.index('--list')
        listed = args[at + 1]
        del args[at:at + 2]
    if not args:
        sys.exit(__doc__)
    data = open(args[0], 'rb').read()
    sections, functions = ReadModule(data)
    if not any(name == 'custom name' for name, _ in sections):
        sys.exit(f'{args[0]} has no function names: build with -DMATRIX_PLANE_PAGE_NAMES=ON')
    kinds = {}
    for name, body in functions:
        kinds.setdefault(Kind(name), []).append((name, body))
    if listed:
        for name, body in sorted(kinds.get(listed, []), key=lambda f: -len(f[1])):
            print(len(body), name)
        return
    print('| part | bytes | deflated | functions |')
    print('|---|---|---|---|')
    for kind, members in sorted(kinds.items(), key=lambda k: -sum(len(b) for _, b in k[1])):
        code = b''.join(body for _, body in members)
        print(f'| {kind} | {len(code):,} | {len(zlib.compress(code, 9)):,} | {len(members)} |')
    data_size = sum(size for kind, size in sections if kind == 11)
    other = sum(size for kind, size in sections if kind not in (10, 11, 'custom name'))
    print(f'| data (constants: glyphs, key names, texts, zlib\'s trees) | {data_size:,} | | |')
    print(f'| the module\'s other sections (types, imports, exports, table) | {other:,} | | |')
    without_names = len(data) - sum(size for kind, size in sections if kind == 'custom name')
    print(f'| **the module without its names** | {without_names:,} | | |')
    if len(args) > 1:
        script = open(args[1], 'rb').read()
        print(f'| the script (Emscripten\'s runtime, canvas.js, files.js), as written | '
              f'{len(script):,} | {len(zlib.compress(script, 9)):,} | |')


if __name__ == '__main__':
    main()
