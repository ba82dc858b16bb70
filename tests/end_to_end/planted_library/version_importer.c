/* A program that imports VERSION.dll by name, as both programs once did:
   the planted library's test shows with it that the plant is taken. */
#include <windows.h>

int main(void) {
  DWORD handle = 0;
  return (int)GetFileVersionInfoSizeA("version_importer.exe", &handle);
}
