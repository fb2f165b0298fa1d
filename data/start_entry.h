// start_entry.h -- the start line of a release: the program that takes over when the show ends
// through its pages (or, for the web page, the address it goes to), with the maker's fixed
// arguments. The rules on what it may name live here once, for the kit's check and for every
// program that reads it from a pack it cannot trust.
//
// The pack's STRT entry holds the words, program first, each followed by one NUL byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/plain_types.h"

namespace data {

// The largest start entry a reader accepts.
constexpr size_t kMaxStartBytes = 4096;

// The environment variable the started program finds the choices in (as in its last argument):
// one letter per option in menu order, Y for YES and N for NO.
constexpr char kChoicesVariable[] = "KESTRAN_CHOICES";
// The query parameter the page appends to an address it goes to.
constexpr char kChoicesParameter[] = "choices";

// True for an http: or https: address (any case): only the page follows one.
bool IsWebAddress(const std::string& word);

// Why `word` cannot be what a start line starts (empty when it can): a plain file name or a
// relative path inside the showing program's folder, without "..", a root, a drive letter, a
// colon or control characters, and not a Windows batch file; or an http:/https: address.
std::string StartTargetProblem(const std::string& word);
// Why `word` cannot be one of the fixed arguments (empty when it can): control characters.
std::string StartArgumentProblem(const std::string& word);
// Both, over the whole line: what is wrong with the first bad word, empty when none is; an
// address takes no arguments.
std::string StartLineProblem(const std::vector<std::string>& words);

// The entry's bytes for `words` (checked already).
std::vector<uint8_t> WriteStartEntry(const std::vector<std::string>& words);
// The words of an entry; false with the reason when the entry breaks any rule above.
bool ReadStartEntry(core::ByteView entry, std::vector<std::string>* words, std::string* why);

// The arguments the started program gets after its name: the maker's, then the choices (an
// empty argument for a menu without options).
std::vector<std::string> HandedArguments(const std::vector<std::string>& words, const std::string& choices);

// The address with the choices in it: "choices=YNNY" as the query's last parameter (before any
// fragment).
std::string AddressWithChoices(const std::string& address, const std::string& choices);

}  // namespace data
