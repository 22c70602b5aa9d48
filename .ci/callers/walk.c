/* walk: a caller of the C interface, in C99. Writes its files in the working folder, walks
 * each and prints what it gave, one line a file, after checking that maxelem_read, three values
 * at a time, gives the same; then gives a null handle and null pointers to every function and
 * prints how many refused them. walk.py does the same through ctypes. */
#include <errno.h>
#include <maxelem/maxelem.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#endif

/* Writes n bytes to the file of the UTF-8 name `name`; 0 on success. */
static int write_file(const char* name, const char* bytes, size_t n) {
  FILE* f;
  int ok;
#ifdef _WIN32
  wchar_t wide[260];
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wide, 260) == 0) return 1;
  f = _wfopen(wide, L"wb");
#else
  f = fopen(name, "wb");
#endif
  if (f == NULL) return 1;
  ok = fwrite(bytes, 1, n, f) == n;
  return fclose(f) == 0 && ok ? 0 : 1;
}

/* A code as a reader would name it. */
static const char* named(int code) {
  switch (code) {
    case 0:
      return "clean";
    case MAXELEM_NOT_AN_INTEGER:
      return "not an integer";
    case MAXELEM_OUT_OF_RANGE:
      return "out of range";
    case -ENOENT:
      return "no such file";
    default:
      return "other";
  }
}

/* Walks the file `name` by maxelem_read, three values at a time: sets *count and *sum, and
 * returns the code, or 99 where the calls disagree. */
static int read_all(const char* name, int* count, long long* sum) {
  maxelem_enor* e = NULL;
  int values[3], code;
  size_t got = 0, i;
  maxelem_open(name, &e);
  if (e == NULL) return 99;
  *count = 0;
  *sum = 0;
  do {
    code = maxelem_read(e, values, 3, &got);
    for (i = 0; i < got; ++i) *sum += values[i];
    *count += (int)got;
  } while (got == 3);
  if (maxelem_end(e) != 1 || code != maxelem_code(e)) code = 99;
  maxelem_close(e);
  return code;
}

/* Walks the file `name` and prints its line. */
static int walk(const char* label, const char* name) {
  maxelem_enor* e = NULL;
  long long sum = 0, read_sum = 0;
  int count = 0, read_count = 0, value = 0, code, step;
  uint64_t line = 0;
  const char* message = NULL;
  const int opened = maxelem_open(name, &e);
  if (e == NULL) return 1;
  for (step = maxelem_first(e); !maxelem_end(e); step = maxelem_next(e)) {
    if (step != 0 || maxelem_current(e, &value) != 0) return 1;
    sum += value;
    ++count;
  }
  code = maxelem_code(e);
  if (step != code || (opened != 0 && opened != code) || maxelem_line(e, &line) != 0 ||
      maxelem_message(e, &message) != 0 || read_all(name, &read_count, &read_sum) != code ||
      read_count != count || read_sum != sum) {
    return 1;
  }
  printf("%s: %d values, sum %lld, %s, line %llu, '%s'\n", label, count, sum, named(code),
         (unsigned long long)line, message);
  maxelem_close(e);
  return 0;
}

/* Walks `text` in memory, named "text", and prints its line. */
static int memory(const char* text) {
  maxelem_enor* e = NULL;
  long long sum = 0;
  int count = 0, value = 0, code;
  uint64_t line = 0;
  const char* message = NULL;
  if (maxelem_open_memory(text, strlen(text), "text", &e) != 0) return 1;
  for (maxelem_first(e); !maxelem_end(e); maxelem_next(e)) {
    if (maxelem_current(e, &value) != 0) return 1;
    sum += value;
    ++count;
  }
  code = maxelem_code(e);
  if (maxelem_line(e, &line) != 0 || maxelem_message(e, &message) != 0) return 1;
  printf("memory: %d values, sum %lld, %s, line %llu, '%s'\n", count, sum, named(code),
         (unsigned long long)line, message);
  maxelem_close(e);
  return 0;
}

int main(void) {
  static const char utf16[] =
      "\xff\xfe"
      "1\0\n\0-\0"
      "2\0";
  static const char* const names[] = {
      "valid", "bad", "range", "utf16", "\xe6\x97\xa5\xe6\x9c\xac.txt", "missing"};
  maxelem_enor* e = NULL;
  int value = 0, refused = 0;
  uint64_t line = 0;
  size_t got = 0;
  const char* message = NULL;
  size_t i;
  if (write_file(names[0], "5 -3\n12 7\n", 10) || write_file(names[1], "1 2\n3x 4\n", 9) ||
      write_file(names[2], "7\n\n-2147483649 5\n", 17) ||
      write_file(names[3], utf16, sizeof utf16 - 1) || write_file(names[4], "40 2", 4)) {
    fprintf(stderr, "walk: cannot write its files\n");
    return 2;
  }
  for (i = 0; i < sizeof names / sizeof names[0]; ++i) {
    if (walk(i == 4 ? "outside ASCII" : names[i], names[i]) != 0) {
      fprintf(stderr, "walk: %s: the codes disagree\n", names[i]);
      return 2;
    }
  }
  if (memory("1 2\n3x 4\n") != 0) {
    fprintf(stderr, "walk: memory: the codes disagree\n");
    return 2;
  }
  refused += maxelem_open(NULL, &e) == -EINVAL && e == NULL;
  refused += maxelem_open(names[0], NULL) == -EINVAL;
  refused += maxelem_open_memory(NULL, 0, "text", &e) == -EINVAL && e == NULL;
  refused += maxelem_open_memory("1", 1, NULL, &e) == -EINVAL && e == NULL;
  refused += maxelem_open_memory("1", 1, "text", NULL) == -EINVAL;
  refused += maxelem_first(NULL) == -EINVAL;
  refused += maxelem_next(NULL) == -EINVAL;
  refused += maxelem_end(NULL) == -EINVAL;
  refused += maxelem_current(NULL, &value) == -EINVAL;
  refused += maxelem_code(NULL) == -EINVAL;
  refused += maxelem_line(NULL, &line) == -EINVAL;
  refused += maxelem_message(NULL, &message) == -EINVAL;
  refused += maxelem_read(NULL, &value, 1, &got) == -EINVAL;
  maxelem_close(NULL);
  if (maxelem_open(names[0], &e) != 0) return 2;
  refused += maxelem_current(e, NULL) == -EINVAL;
  refused += maxelem_line(e, NULL) == -EINVAL;
  refused += maxelem_message(e, NULL) == -EINVAL;
  refused += maxelem_read(e, NULL, 1, &got) == -EINVAL;
  refused += maxelem_read(e, &value, 1, NULL) == -EINVAL;
  maxelem_close(e);
  printf("nulls: %d of 18 refused\n", refused);
  return fflush(stdout) == 0 ? 0 : 2;
}
