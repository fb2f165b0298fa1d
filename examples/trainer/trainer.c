/* trainer.c -- the smallest program a release can start when its show ends: it says what it
 * received, the arguments (the maker's fixed ones, then the viewer's choices) and the
 * KESTRAN_CHOICES variable, and applies nothing. With TRAINER_REPORT naming a file it writes
 * the same lines there too.
 *
 * Each value is printed in double quotes, '"' and '\' escaped and every byte outside printable
 * ASCII as \xNN (UTF-8 bytes on every system), so what arrived can be compared byte for byte:
 *   argument 1 "--game"
 *   argument 2 "YNNY"
 *   KESTRAN_CHOICES "YNNY"
 *   option 1 YES  ...  (one line per letter of the choices) */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#endif

static void PutQuoted(FILE* out, const char* text) {
  fputc('"', out);
  for (const unsigned char* c = (const unsigned char*)text; *c; ++c) {
    if (*c == '"' || *c == '\\') {
      fputc('\\', out);
      fputc(*c, out);
    } else if (*c >= 0x20 && *c < 0x7F) {
      fputc(*c, out);
    } else {
      fprintf(out, "\\x%02X", *c);
    }
  }
  fputc('"', out);
}

static void Report(FILE* out, int count, char** arguments, const char* choices) {
  for (int i = 1; i < count; ++i) {
    fprintf(out, "argument %d ", i);
    PutQuoted(out, arguments[i]);
    fputc('\n', out);
  }
  fputs("KESTRAN_CHOICES ", out);
  if (choices) {
    PutQuoted(out, choices);
  } else {
    fputs("(not set)", out);
  }
  fputc('\n', out);
  for (int i = 0; choices && choices[i]; ++i) {
    fprintf(out, "option %d %s\n", i + 1, choices[i] == 'Y' ? "YES" : "NO");
  }
}

#ifdef _WIN32
/* The arguments as the C runtime parsed them, in UTF-16, and the variable, both as UTF-8. */
static char* Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
  char* out = (char*)malloc(size > 0 ? (size_t)size : 1);
  if (!out) exit(2);
  out[0] = 0;
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text, -1, out, size, NULL, NULL);
  return out;
}

int wmain(int count, wchar_t** wide) {
  char** arguments = (char**)calloc((size_t)count + 1, sizeof *arguments);
  if (!arguments) return 2;
  for (int i = 0; i < count; ++i) arguments[i] = Utf8(wide[i]);
  const wchar_t* wideChoices = _wgetenv(L"KESTRAN_CHOICES");
  const char* choices = wideChoices ? Utf8(wideChoices) : NULL;
  const wchar_t* wideReport = _wgetenv(L"TRAINER_REPORT");
  FILE* report = wideReport ? _wfopen(wideReport, L"wb") : NULL;
#else
int main(int count, char** arguments) {
  const char* choices = getenv("KESTRAN_CHOICES");
  const char* reportName = getenv("TRAINER_REPORT");
  FILE* report = reportName ? fopen(reportName, "wb") : NULL;
#endif
  Report(stdout, count, arguments, choices);
  if (report) {
    Report(report, count, arguments, choices);
    if (fclose(report) != 0) return 1;
  }
  return 0;
}
