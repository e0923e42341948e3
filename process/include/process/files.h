// Writing an output file whole or not at all, so that a full disk, a read-only folder or a crash
// never leaves a cut-off picture where a good one is expected.
#pragma once

#include <string>
#include <string_view>

enum class FileWrite {
  Written,  // the file holds every byte
  Exists,   // overwrite was false and the name was taken: nothing written
  Failed,   // nothing written; Reason says why
};

struct FileWriteResult {
  FileWrite Outcome = FileWrite::Failed;
  std::string Reason;  // strerror's text, for Failed
};

// Writes bytes into a new temporary file in path's folder (mode 0644), checks every write and the
// close, then moves it to path: replacing what is there when overwrite is set (a symbolic link at
// path is replaced, never followed), otherwise only when the name is free (even against another
// process taking it meanwhile). On any failure the temporary file is removed.
FileWriteResult WriteWholeFile(const std::string& path, std::string_view bytes, bool overwrite);
