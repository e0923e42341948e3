// Writes the VGA graphics driver file to the path given as the only argument.
#include <cstdio>
#include <vector>

#include "runtime/driver_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make-driver OUTPUT\n", stderr);
    return 2;
  }
  const std::vector<uint8_t> bytes = BuildDriverFile(VgaDriverInfo());
  std::FILE* file = std::fopen(argv[1], "wb");
  if (!file) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written) {
    std::perror(argv[1]);
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
