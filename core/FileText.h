#pragma once
// The texts of files (track names, lyrics, markers, copyright, kit row names) are bytes in
// whatever encoding the program that wrote them used: UTF-8 from newer programs, the Western
// Windows code page (1252, a superset of Latin-1) from older ones. The model keeps the bytes
// as they were read, so that saving changes nothing. Every text that is shown (in a window or
// on a terminal line) is decoded by the one rule here, and every text typed is encoded back by
// its counterpart.

#include <string>
#include <string_view>

namespace cadenzo {

// The bytes as UTF-8: unchanged when they are valid UTF-8, else each byte read as code page
// 1252 (the five bytes that page leaves undefined become the control characters of the same
// number, as Windows reads them).
std::string FileTextToUtf8(std::string_view bytes);

// The bytes to store for a typed text (UTF-8) that replaces original. A text that reads as the
// original does keeps the original's bytes. Otherwise a text goes in UTF-8 when the original
// was UTF-8 beyond ASCII or when code page 1252 cannot hold it; else in code page 1252, as the
// older programs that read these files expect.
std::string Utf8ToFileText(std::string_view text, std::string_view original = {});

// A shown text on one line (a cell of a list, a field of a tab-separated terminal line): line
// breaks, tabs and the other control characters become blanks.
std::string OneLineText(std::string text);

}  // namespace cadenzo
