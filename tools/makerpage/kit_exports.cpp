// kit_exports.cpp -- the release kit as the maker's page calls it: a thin layer of exports over
// the kit's functions on bytes (check, patch, dump), compiled to WebAssembly. The page copies
// the release's files in, calls one operation, and reads its outputs: byte strings that stay
// valid until the next operation. Texts come back as JSON.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tools/releasekit/picture_templates.h"
#include "tools/releasekit/release.h"
#include "tools/releasekit/release_program.h"
#include "tools/releasekit/song_check.h"
#include "tools/releasekit/text_format.h"

namespace {

// The files the next operation's release file may name, by those names.
tools::ReleaseFiles releaseFiles;
// What the last operation made.
std::vector<std::vector<uint8_t>> outputs;

void Output(std::vector<uint8_t> bytes) { outputs.push_back(std::move(bytes)); }
void Output(const std::string& text) { outputs.emplace_back(text.begin(), text.end()); }

// A JSON string of `text` (its bytes kept: the page decodes them as UTF-8).
std::string Json(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// [{"line":N,"error":B,"note":B,"message":"..."}, ...]
std::string ProblemsJson(const std::vector<tools::Problem>& problems) {
  std::string out = "[";
  for (const tools::Problem& problem : problems) {
    if (out.size() > 1) out += ',';
    out += "{\"line\":" + std::to_string(problem.line) + ",\"error\":" + (problem.error ? "true" : "false") +
           ",\"note\":" + (problem.note ? "true" : "false") + ",\"message\":" + Json(problem.message) + "}";
  }
  return out + "]";
}

std::string TextOf(const char* text, int length) { return std::string(text, length > 0 ? length : 0); }

std::vector<uint8_t> BytesOf(const uint8_t* bytes, int size) {
  return std::vector<uint8_t>(bytes, bytes + (size > 0 ? size : 0));
}

// The release checked, then written into `program`: outputs the problems (and a note when the
// program was signed: the patch removes its signature), then on success the patched program.
// False when the release has an error, the program is not one of ours or would not use the
// release as checked (the reason then as a second output).
bool Patch(const char* text, int length, const uint8_t* program, int size, std::vector<uint8_t>* patched) {
  tools::Release release;
  std::vector<tools::Problem> problems;
  const bool ok = tools::CheckRelease(TextOf(text, length), releaseFiles, &release, &problems);
  tools::ProgramFile file;
  std::string error;
  const bool opened = ok && tools::OpenProgram(BytesOf(program, size), &file, &error);
  if (opened && file.wasSigned)
    problems.push_back({0, false, tools::SignatureRemovedNote("the program"), true});
  Output(ProblemsJson(problems));
  if (!ok) return false;
  if (!opened) {
    Output(error);
    return false;
  }
  // What the page downloads or shows is what the program reads back as the release checked.
  if (!tools::PatchAndReadBack(file, release, patched, &error)) {
    Output(error);
    return false;
  }
  return true;
}

// How many of the text's lines the kit read as a release's lines: 0 for a text that is no
// release at all (the page never lets one replace the release).
int ReleaseLines(const tools::TextDocument& doc) {
  int lines = doc.colourLine != 0;
  for (const tools::Field* field :
       {&doc.title, &doc.heading, &doc.prompt, &doc.scroller, &doc.song, &doc.ring})
    lines += field->line != 0;
  for (const tools::Field& picture : doc.pictures) lines += picture.line != 0;
  lines += doc.startLine != 0;
  return lines + static_cast<int>(doc.options.size() + doc.hidden.size() + doc.credits.size());
}

// The release as `dump` writes it, its opening lines telling how to use it here rather than on
// the command line.
std::string PageText(std::string text) {
  const std::string kCommandLine = "# The release of the trainer intro. Edit it, then:";
  const std::size_t rest = text.find("# A quoted value");
  if (text.rfind(kCommandLine, 0) == 0 && rest != std::string::npos) {
    text.replace(0, rest,
                 "# The release of the trainer intro. Edit it here: the marks beside each line say what\n"
                 "# the kit makes of it, the show plays it, and the buttons below take it home.\n");
  }
  return text;
}

}  // namespace

extern "C" {

// Room for `size` bytes the page writes an input into; kit_free gives it back.
EMSCRIPTEN_KEEPALIVE uint8_t* kit_alloc(int size) {
  return static_cast<uint8_t*>(std::malloc(size > 0 ? static_cast<size_t>(size) : 1));
}
EMSCRIPTEN_KEEPALIVE void kit_free(uint8_t* bytes) { std::free(bytes); }

// The files the release file names: cleared, then added one by one (copied).
EMSCRIPTEN_KEEPALIVE void kit_files_clear() { releaseFiles.clear(); }
EMSCRIPTEN_KEEPALIVE void kit_file_add(const char* name, int nameLength, const uint8_t* bytes, int size) {
  releaseFiles[TextOf(name, nameLength)] = BytesOf(bytes, size);
}

// The outputs of the last operation.
EMSCRIPTEN_KEEPALIVE int kit_output_count() { return static_cast<int>(outputs.size()); }
EMSCRIPTEN_KEEPALIVE const uint8_t* kit_output_data(int index) { return outputs.at(index).data(); }
EMSCRIPTEN_KEEPALIVE int kit_output_size(int index) { return static_cast<int>(outputs.at(index).size()); }

// Checks a release file with the files given: outputs its problems, then the files it names
// as {"logo": {"name": "...", "line": N}, ...} (a key left out: no such line), then the number
// of release lines in it (ReleaseLines, in decimal). 1 when no problem is an error.
EMSCRIPTEN_KEEPALIVE int kit_check(const char* text, int length) {
  outputs.clear();
  tools::Release release;
  std::vector<tools::Problem> problems;
  const bool ok = tools::CheckRelease(TextOf(text, length), releaseFiles, &release, &problems);
  Output(ProblemsJson(problems));
  std::string named = "{";
  const tools::TextDocument& doc = release.doc;
  for (int k = 0; k <= tools::kPictureKeyCount; ++k) {
    const char* key = k < tools::kPictureKeyCount ? tools::kPictureKeys[k] : "song";
    const tools::Field* field = k < tools::kPictureKeyCount ? &doc.pictures[k] : &doc.song;
    if (field->line == 0) continue;
    if (named.size() > 1) named += ',';
    named += std::string("\"") + key + "\":{\"name\":" + Json(field->text) +
             ",\"line\":" + std::to_string(field->line) + "}";
  }
  Output(named + "}");
  Output(std::to_string(ReleaseLines(doc)));
  return ok ? 1 : 0;
}

// `introtool release patch`: outputs the problems, then the patched program (1), or the reason
// the program is not one of ours (0, when the release itself passed).
EMSCRIPTEN_KEEPALIVE int kit_build(const char* text, int length, const uint8_t* program, int size) {
  outputs.clear();
  std::vector<uint8_t> patched;
  if (!Patch(text, length, program, size, &patched)) return 0;
  Output(std::move(patched));
  return 1;
}

// The release written into the web page `page`, taken apart for the live show: outputs the
// problems, then the patched page's module and its release pack (empty when it has none).
EMSCRIPTEN_KEEPALIVE int kit_show(const char* text, int length, const uint8_t* page, int size) {
  outputs.clear();
  std::vector<uint8_t> patched;
  if (!Patch(text, length, page, size, &patched)) return 0;
  tools::ProgramFile file;
  std::string error;
  if (!tools::OpenProgram(std::move(patched), &file, &error) ||
      file.body.kind != tools::BlockFile::kWebPage) {
    Output("the patched page cannot be read back: " + error);
    return 0;
  }
  Output(file.body.inflated);
  Output(file.pack);
  return 1;
}

// A program of ours taken apart, as `introtool release dump PROGRAM --assets DIR` does with DIR
// the release file's own folder: outputs {"text": the release file, "notes": [lines]}, then its
// six pictures (logo, signature, font8, font12, font16, balls) and song (each empty when the
// program has none). 0 with the reason as the one
// output when the bytes are not one of our programs.
EMSCRIPTEN_KEEPALIVE int kit_dump(const uint8_t* program, int size) {
  outputs.clear();
  tools::ProgramFile file;
  std::string error;
  if (!tools::OpenProgram(BytesOf(program, size), &file, &error)) {
    Output(error);
    return 0;
  }
  std::vector<std::string> notes;
  if (!file.packDamage.empty())
    notes.push_back(file.packDamage + "; the program shows its own pictures, song and ring text");
  const tools::ReleaseAssets assets = tools::ProgramAssets(file);
  std::string names[tools::kAssetFileCount];
  for (int k = 0; k < tools::kAssetFileCount; ++k) names[k] = tools::kAssetFileNames[k];
  const std::string text =
      PageText(tools::DumpText(tools::BlockOf(file.body), &notes) + tools::DumpAssetLines(assets, names));
  std::string json = "{\"text\":" + Json(text) + ",\"notes\":[";
  for (size_t i = 0; i < notes.size(); ++i) json += (i ? "," : "") + Json(notes[i]);
  Output(json + "]}");
  for (int k = 0; k < tools::kAssetFileCount; ++k) Output(tools::AssetFile(assets, k));
  return 1;
}

// A value as the release file writes it (tools::QuoteValue), the one output: the page quotes
// a dropped file's name with it, so its lines read back as `dump` writes them.
EMSCRIPTEN_KEEPALIVE int kit_quote(const char* text, int length) {
  outputs.clear();
  Output(tools::QuoteValue(TextOf(text, length)));
  return 1;
}

// `introtool release template NAME` as pixels: outputs [{"name":"font8.png","width":W,"height":H},
// ...] for the picture, its grid and its guide, then each one's pixels as R, G, B, A bytes, row
// after row (the page makes the PNGs). 0 with the reason as the one output for no such slot.
EMSCRIPTEN_KEEPALIVE int kit_template(const char* name, int length) {
  outputs.clear();
  const std::string key = TextOf(name, length);
  tools::PictureTemplates templates;
  std::string error;
  if (!tools::DrawPictureTemplates(key, &templates, &error)) {
    Output(error);
    return 0;
  }
  const std::pair<const tools::TemplateImage*, const char*> images[] = {
      {&templates.picture, ".png"}, {&templates.grid, "-grid.png"}, {&templates.guide, "-guide.png"}};
  std::string json = "[";
  for (const auto& [image, suffix] : images) {
    if (json.size() > 1) json += ',';
    json += "{\"name\":" + Json(key + suffix) + ",\"width\":" + std::to_string(image->width) +
            ",\"height\":" + std::to_string(image->height) + "}";
  }
  Output(json + "]");
  for (const auto& [image, suffix] : images) {
    std::vector<uint8_t> rgba;
    rgba.reserve(image->pixels.size() * 4);
    for (const uint32_t p : image->pixels) {
      rgba.insert(rgba.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                               static_cast<uint8_t>(p), static_cast<uint8_t>(image->alpha ? p >> 24 : 255)});
    }
    Output(std::move(rgba));
  }
  return 1;
}

// How many bytes the module at the start of `bytes` takes; 0 when the player's loader does not
// take it (the page tells a song from other files with it).
EMSCRIPTEN_KEEPALIVE int kit_song_size(const uint8_t* bytes, int size) {
  return static_cast<int>(tools::ModuleExtent(bytes, size > 0 ? static_cast<size_t>(size) : 0));
}

}  // extern "C"
