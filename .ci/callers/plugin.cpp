// A plug-in that links libmaxelem.a: the code of a file's walk, and its own test of a code.
#include <maxelem/enor.h>

#include <system_error>

extern "C" void plugin_code(const char* file, std::error_code* code) {
  maxelem::Enor e(file);
  for (e.First(); !e.End(); e.Next()) {
  }
  *code = e.Code();
}
extern "C" bool plugin_is(const std::error_code* code, int which) {
  return *code == static_cast<maxelem::errc>(which);
}
extern "C" const void* plugin_category() { return &maxelem::category(); }
