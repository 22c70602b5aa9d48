/* maxelem's enumerator for C and every language that calls C (ctypes, cffi, Rust, Go): the
 * whitespace-separated 32-bit integers of a file, or of text in memory, one at a time.
 *
 *   maxelem_enor* e;
 *   maxelem_open("in.txt", &e);
 *   for (maxelem_first(e); !maxelem_end(e); maxelem_next(e)) {
 *     int v;
 *     maxelem_current(e, &v);
 *   }
 *   if (maxelem_code(e) != 0) ...maxelem_message(e, &text)...
 *   maxelem_close(e);
 *
 * Codes: 0 for none; MAXELEM_NOT_AN_INTEGER and MAXELEM_OUT_OF_RANGE, equal to maxelem::errc's,
 * for a word; the system's error as a negative errno (-ENOENT for a missing file, -ENOMEM when
 * memory ran out, -EIO for a read error without a number), and -EINVAL for a null handle or
 * pointer, which every function refuses. No function throws, prints or ends the program.
 * C99; the same rules, codes, messages and lines as the C++ interface, <maxelem/enor.h>. */
#ifndef MAXELEM_MAXELEM_H
#define MAXELEM_MAXELEM_H

#include <maxelem/export.h>
#include <maxelem/version.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* An enumeration: made by an open, ended by maxelem_close. One thread at a time. */
typedef struct maxelem_enor maxelem_enor;

/* Why an enumeration stopped at a word, as maxelem_code gives it. */
enum {
  MAXELEM_NOT_AN_INTEGER = 1, /* the word is not an optional sign and decimal digits */
  MAXELEM_OUT_OF_RANGE = 2    /* the word is an integer outside -2147483648..2147483647 */
};

/* Opens the file `name`, in UTF-8 on every system (on Windows too, in any script); reads
 * nothing yet. Sets *out to the new enumeration and returns its code: 0, or the system's error
 * for a file that cannot be opened, which then ends at once with its message. *out is a handle
 * whenever one could be made, to be closed in any case; NULL, with -ENOMEM or -EINVAL, when
 * none could (and with -EILSEQ on Windows for a name that is not UTF-8). */
MAXELEM_API int maxelem_open(const char* name, maxelem_enor** out);

/* The same for the `size` bytes at `data`, read in place, with no copy: they are the caller's,
 * and must stay as they are until the enumeration is closed. `name` stands for them in
 * messages. Returns 0, or -ENOMEM or -EINVAL with no handle. */
MAXELEM_API int maxelem_open_memory(const char* data, size_t size, const char* name,
                                    maxelem_enor** out);

#ifdef _WIN32
/* The same as maxelem_open for a name in Windows' own wide form. */
MAXELEM_API int maxelem_open_wide(const wchar_t* name, maxelem_enor** out);
#endif

/* Reads the first value; then maxelem_next each further one. Each returns the code after the
 * read: 0 while the enumeration is sound and after its clean end, else why it stopped. */
MAXELEM_API int maxelem_first(maxelem_enor* e);
MAXELEM_API int maxelem_next(maxelem_enor* e);

/* Reads up to `room` further values into values[0..room), as that many maxelem_next would (the
 * first as maxelem_first, if none was read yet), and sets *got to how many it read: fewer than
 * room only where the enumeration ended. Returns the code after the reads. A loop of it over a
 * few thousand values at a time costs the caller one call for them all. */
MAXELEM_API int maxelem_read(maxelem_enor* e, int* values, size_t room, size_t* got);

/* 1 once a read found no further value or failed, 0 before; -EINVAL for a null handle, so that
 * a loop on !maxelem_end stops there too. */
MAXELEM_API int maxelem_end(const maxelem_enor* e);

/* Sets *value to the value of the latest successful read; returns 0. */
MAXELEM_API int maxelem_current(const maxelem_enor* e, int* value);

/* Why the enumeration stopped: 0 while it is sound and after a clean end, else the code. */
MAXELEM_API int maxelem_code(const maxelem_enor* e);

/* Sets *line to the line, from 1, of the word that ended the enumeration, 0 where none did;
 * returns 0. */
MAXELEM_API int maxelem_line(const maxelem_enor* e, uint64_t* line);

/* Sets *message to the enumeration's message, "" while it is sound and after a clean end, else
 * as the program prints it ("FILE:LINE: not an integer: 'WORD'"), valid until the next read of
 * `e` or its close; returns 0. */
MAXELEM_API int maxelem_message(const maxelem_enor* e, const char** message);

/* Ends the enumeration, closes its file and frees it; NULL is let be. */
MAXELEM_API void maxelem_close(maxelem_enor* e);

#ifdef __cplusplus
}
#endif

#endif /* MAXELEM_MAXELEM_H */
