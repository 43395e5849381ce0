#include "FontTable.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

namespace zimbrel {

namespace {

// An absurd point size must not ask for a glyph the size of a wall.
constexpr int MaxFontPixels = 10000;
// Above this pixel size Qt's painter fills glyph outlines instead of drawing cached bitmaps;
// the table does the same.
constexpr int MaxBitmapGlyphPixels = 64;

// ---- FreeType: one library for the process, faces shared between tables, every call locked.

struct TFreeType {
  FT_Library Library = nullptr;
  std::mutex Lock;
};

TFreeType& FreeType() {
  // Lives as long as the process: tables in static storage may outlive any other owner.
  static TFreeType* const freeType = [] {
    auto* ft = new TFreeType;
    if (FT_Init_FreeType(&ft->Library) != 0) ft->Library = nullptr;
    return ft;
  }();
  return *freeType;
}

struct TSharedFace {
  FT_Face Face = nullptr;
  ~TSharedFace() {
    const std::lock_guard lock(FreeType().Lock);
    FT_Done_Face(Face);
  }
};

// Opens the face, or shares the one already open. Call with the FreeType lock held.
std::shared_ptr<TSharedFace> OpenFace(const std::string& file, int index) {
  static std::map<std::pair<std::string, int>, std::weak_ptr<TSharedFace>> faces;
  const auto key = std::make_pair(file, index);
  if (auto it = faces.find(key); it != faces.end())
    if (auto face = it->second.lock()) return face;
  if (FreeType().Library == nullptr || file.empty()) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(FreeType().Library, file.c_str(), index, &face) != 0) return nullptr;
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
    // Bitmap-only faces have no outlines to hint; the default face serves instead.
    FT_Done_Face(face);
    return nullptr;
  }
  auto shared = std::shared_ptr<TSharedFace>(new TSharedFace);
  shared->Face = face;
  for (auto it = faces.begin(); it != faces.end();) it = it->second.expired() ? faces.erase(it) : std::next(it);
  faces[key] = shared;
  return shared;
}

// ---- Qt's 26.6 fixed-point arithmetic, which decides the rounding of metrics and kerning.

long long FixedDivide(long long a, long long b) {
  bool negative = false;
  if (a < 0) a = -a, negative = true;
  if (b < 0) b = -b, negative = !negative;
  const long long result = ((a << 6) + (b >> 1)) / b;
  return negative ? -result : result;
}
long long FixedRound(long long v) { return (v + 32) & -64; }
int FixedToInt(long long v) { return static_cast<int>(FixedRound(v) >> 6); }

std::uint16_t Big16(const std::vector<unsigned char>& t, std::size_t at) {
  return static_cast<std::uint16_t>((t[at] << 8) | t[at + 1]);
}

std::vector<unsigned char> SfntTable(FT_Face face, FT_ULong tag) {
  FT_ULong length = 0;
  if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0 || length == 0) return {};
  std::vector<unsigned char> table(length);
  if (FT_Load_Sfnt_Table(face, tag, 0, table.data(), &length) != 0) return {};
  return table;
}

// ---- The resolution cache file.

bool CacheEnabled() {
  const char* value = std::getenv("ZIMBREL_FONT_CACHE");
  return value == nullptr || std::strcmp(value, "0") != 0;
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A file's identity for the cache: size and modification time, or "-" when it is missing.
std::string FileStamp(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "-";
  return std::to_string(st.st_size) + ':' + std::to_string(st.st_mtim.tv_sec) + '.' +
         std::to_string(st.st_mtim.tv_nsec);
}

// Paths and names the cache writes on one line each, tab-separated: none may hold a tab, a
// line break or a zero byte.
bool Storable(const std::string& text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r' || c == '\0'; });
}

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

constexpr const char* CacheMagic = "zimbrel-font-cache 1";

// What else decides fontconfig's answer besides its files: where it looks for them.
std::string EnvironmentLine() {
  return std::string("env\t") + Env("FONTCONFIG_FILE") + '\t' + Env("FONTCONFIG_PATH") + '\t' +
         Env("FONTCONFIG_SYSROOT") + '\t' + Env("XDG_CONFIG_HOME") + '\t' + Env("XDG_DATA_HOME") + '\t' + Env("HOME");
}

struct TCacheEntry {
  std::string Key;  // bold, italic and the family asked for
  TFontFace Face;
  std::string Stamp;  // the face file's
};

struct TCacheContents {
  std::vector<std::pair<std::string, std::string>> Stamps;  // configuration files and font folders
  std::vector<TCacheEntry> Entries;
};

std::string EntryKey(const std::string& family, bool bold, bool italic) {
  return std::string(bold ? "1" : "0") + (italic ? "1" : "0") + family;
}

// Reads the cache; anything unreadable, foreign or out of date reads as an empty cache.
TCacheContents ReadCache(const std::string& path, bool checkStamps) {
  TCacheContents contents;
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string line;
  if (!std::getline(in, line) || line != CacheMagic) return {};
  if (!std::getline(in, line) || line != EnvironmentLine()) return {};
  while (std::getline(in, line)) {
    const std::vector<std::string> f = Split(line);
    if (f[0] == "stamp" && f.size() == 3) {
      if (checkStamps && FileStamp(f[2]) != f[1]) return {};
      contents.Stamps.emplace_back(f[2], f[1]);
    } else if (f[0] == "face" && f.size() == 6) {
      TCacheEntry entry;
      entry.Key = f[1];
      entry.Face.Family = f[2];
      entry.Stamp = f[4];
      entry.Face.File = f[5];
      char* end = nullptr;
      errno = 0;
      const long index = std::strtol(f[3].c_str(), &end, 10);
      if (f[3].empty() || *end != '\0' || errno != 0 || index < 0 || index > 0xFFFF || entry.Key.size() < 2 ||
          entry.Face.File.empty())
        return {};
      entry.Face.Index = static_cast<int>(index);
      contents.Entries.push_back(std::move(entry));
    } else {
      return {};
    }
  }
  if (contents.Stamps.empty()) return {};
  return contents;
}

// Writes the cache whole under a temporary name and renames it over the old one, so a
// reader sees the old file or the new one, never a part. Failing to is no error.
void WriteCache(const std::string& path, const TCacheContents& contents) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return;
  const std::string dir = path.substr(0, slash);
  // The folder and its parent (usually ~/.cache) may not exist yet.
  const std::size_t parent = dir.rfind('/');
  if (parent != std::string::npos && parent > 0) ::mkdir(dir.substr(0, parent).c_str(), 0700);
  ::mkdir(dir.c_str(), 0700);
  std::ostringstream text;
  text << CacheMagic << '\n' << EnvironmentLine() << '\n';
  for (const auto& [file, stamp] : contents.Stamps) text << "stamp\t" << stamp << '\t' << file << '\n';
  for (const TCacheEntry& e : contents.Entries)
    text << "face\t" << e.Key << '\t' << e.Face.Family << '\t' << e.Face.Index << '\t' << e.Stamp << '\t' << e.Face.File
         << '\n';
  const std::string data = text.str();
  std::string scratch = path + ".XXXXXX";
  const int fd = ::mkstemp(scratch.data());
  if (fd < 0) return;
  std::size_t written = 0;
  while (written < data.size()) {
    const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  const bool whole = written == data.size();
  if (::close(fd) != 0 || !whole || ::rename(scratch.c_str(), path.c_str()) != 0) ::unlink(scratch.c_str());
}

// ---- fontconfig.

std::mutex& FontconfigLock() {
  static std::mutex lock;
  return lock;
}

std::string PatternString(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  return FcPatternGetString(pattern, object, 0, &value) == FcResultMatch && value != nullptr
             ? reinterpret_cast<const char*>(value)
             : "";
}

// The face fontconfig matches for the family, weight and slant: the family as the user's
// configuration substitutes it, then the style within it closest to the one asked for.
TFontFace Match(const std::string& family, bool bold, bool italic) {
  TFontFace face;
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return face;
  if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    face.File = PatternString(match, FC_FILE);
    face.Family = PatternString(match, FC_FAMILY);
    int index = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) face.Index = index & 0xFFFF;
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return face;
}

void AddStamp(std::vector<std::pair<std::string, std::string>>& stamps, const std::string& path) {
  if (path.empty() || !Storable(path)) return;
  for (const auto& s : stamps)
    if (s.first == path) return;
  stamps.emplace_back(path, FileStamp(path));
}

// The files and folders whose change may change any answer: every configuration file read
// and its folder, the places a user's configuration would appear, and every font folder.
std::vector<std::pair<std::string, std::string>> ConfigurationStamps() {
  std::vector<std::pair<std::string, std::string>> stamps;
  const auto addList = [&](FcStrList* list, bool withParent) {
    if (list == nullptr) return;
    while (FcChar8* item = FcStrListNext(list)) {
      const std::string path = reinterpret_cast<const char*>(item);
      AddStamp(stamps, path);
      if (withParent) {
        const std::size_t slash = path.rfind('/');
        if (slash != std::string::npos && slash > 0) AddStamp(stamps, path.substr(0, slash));
      }
    }
    FcStrListDone(list);
  };
  addList(FcConfigGetConfigFiles(nullptr), true);
  addList(FcConfigGetFontDirs(nullptr), false);
  const std::string home = Env("HOME");
  const std::string config = !Env("XDG_CONFIG_HOME").empty() ? Env("XDG_CONFIG_HOME") : home + "/.config";
  AddStamp(stamps, config + "/fontconfig");
  AddStamp(stamps, config + "/fontconfig/fonts.conf");
  AddStamp(stamps, config + "/fontconfig/conf.d");
  if (!home.empty()) {
    AddStamp(stamps, home + "/.fonts.conf");
    AddStamp(stamps, home + "/.fonts");
  }
  return stamps;
}

}  // namespace

namespace fontcache {

std::string CacheFile() {
  if (!CacheEnabled()) return "";
  std::string base = Env("XDG_CACHE_HOME");
  if (base.empty() || base[0] != '/') {
    const std::string home = Env("HOME");
    if (home.empty() || home[0] != '/') return "";
    base = home + "/.cache";
  }
  return base + "/zimbrel/fonts.cache";
}

TFontFace Resolve(const std::string& family, bool bold, bool italic, const std::string& cacheFile, bool* hit) {
  if (hit != nullptr) *hit = false;
  const std::string key = EntryKey(family, bold, italic);
  const bool storable = !cacheFile.empty() && Storable(family);
  if (storable) {
    const TCacheContents cached = ReadCache(cacheFile, true);
    for (const TCacheEntry& e : cached.Entries)
      if (e.Key == key && FileStamp(e.Face.File) == e.Stamp && e.Stamp != "-") {
        if (hit != nullptr) *hit = true;
        return e.Face;
      }
  }
  const std::lock_guard lock(FontconfigLock());
  if (!FcInit()) return {};
  TFontFace face = Match(family, bold, italic);
  if (face.File.empty()) return face;
  if (storable && Storable(face.File) && Storable(face.Family)) {
    TCacheContents contents = ReadCache(cacheFile, true);
    const auto stamps = ConfigurationStamps();
    if (contents.Stamps != stamps) contents = TCacheContents{stamps, {}};
    std::erase_if(contents.Entries, [&](const TCacheEntry& e) { return e.Key == key; });
    // A few dozen answers at most in practice; a runaway list starts again.
    if (contents.Entries.size() >= 256) contents.Entries.clear();
    contents.Entries.push_back({key, face, FileStamp(face.File)});
    WriteCache(cacheFile, contents);
  }
  return face;
}

}  // namespace fontcache

TFontFace ResolveFontFace(const std::string& family, bool bold, bool italic) {
  static std::mutex lock;
  static std::map<std::string, TFontFace> resolved;
  const std::string key = EntryKey(family, bold, italic);
  {
    const std::lock_guard guard(lock);
    if (auto it = resolved.find(key); it != resolved.end()) return it->second;
  }
  TFontFace face = fontcache::Resolve(family, bold, italic, fontcache::CacheFile(), nullptr);
  const std::lock_guard guard(lock);
  if (resolved.size() >= 256) resolved.clear();
  resolved.emplace(key, face);
  return face;
}

int FontPixelSize(const TFont& font, int dpiY) {
  // A size of 0 or less has no meaning in points; such a font gets the default size.
  const double points = font.Size > 0 ? font.Size : TFont{}.Size;
  const double pixels = std::round(points * std::max(dpiY, 1) / 72.0);
  return static_cast<int>(std::clamp(pixels, 1.0, double(MaxFontPixels)));
}

// The face at this table's size, and how its glyphs are made.
struct TFontTable::TState {
  std::shared_ptr<TSharedFace> Face;
  FT_Size Size = nullptr;
  bool Embolden = false;
  bool Oblique = false;
  ~TState() {
    if (Size != nullptr) {
      const std::lock_guard lock(FreeType().Lock);
      FT_Done_Size(Size);
    }
  }
};

namespace {

// Glyphs loaded as Qt's font engine loads them for monochrome text under full hinting.
constexpr FT_Int32 LoadFlags = FT_LOAD_DEFAULT | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH | FT_LOAD_TARGET_MONO;

// Loads the glyph at the table's size with the synthetic styles applied. FreeType lock held.
bool LoadGlyph(FT_Face face, FT_UInt glyph, bool embolden, bool oblique) {
  if (FT_Load_Glyph(face, glyph, LoadFlags) != 0) return false;
  if (embolden) FT_GlyphSlot_Embolden(face->glyph);
  if (oblique) FT_GlyphSlot_Oblique(face->glyph);
  return true;
}

}  // namespace

TFontTable::TFontTable(const TFont& font, int dpiY) : FState(std::make_unique<TState>()) {
  FPixelSize = FontPixelSize(font, dpiY);
  FUnderline = (font.Style & fsUnderline) != 0;
  FStrikeOut = (font.Style & fsStrikeOut) != 0;
  const bool bold = (font.Style & fsBold) != 0;
  const bool italic = (font.Style & fsItalic) != 0;

  FFace = ResolveFontFace(font.Name, bold, italic);
  std::unique_lock lock(FreeType().Lock);
  FState->Face = OpenFace(FFace.File, FFace.Index);
  if (!FState->Face) {
    // A font that cannot be loaded (a removed file, a broken or bitmap-only face) gives way
    // to the default sans face rather than to no text.
    lock.unlock();
    FFace = ResolveFontFace("sans-serif", bold, italic);
    lock.lock();
    FState->Face = OpenFace(FFace.File, FFace.Index);
  }
  if (!FState->Face) {
    for (auto& drawn : FDrawn) drawn.store(true);
    return;
  }
  FT_Face face = FState->Face->Face;
  if (FT_New_Size(face, &FState->Size) != 0 || FT_Activate_Size(FState->Size) != 0 ||
      FT_Set_Char_Size(face, FPixelSize * 64L, FPixelSize * 64L, 0, 0) != 0) {
    for (auto& drawn : FDrawn) drawn.store(true);
    return;
  }
  FValid = true;

  // Qt makes bold and italic up where the face chosen lacks them: bold only for proportional
  // faces of a lighter weight at sizes where the thicker strokes still look like bold.
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  FState->Embolden = bold && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0 && !FT_IS_FIXED_WIDTH(face) &&
                     os2 != nullptr && os2->usWeightClass < 700 && FPixelSize < 64;
  FState->Oblique = italic && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0;

  // Height and ascent as Qt's font metrics give them: the size's metrics, overridden by the
  // hhea and then the OS/2 table, each rounded to whole pixels (the line gap plays no part).
  const FT_Size_Metrics& sm = face->size->metrics;
  long long ascent = sm.ascender, descent = -sm.descender;
  const long long em = static_cast<long long>(face->units_per_EM) * 64;
  const bool embeddedBitmaps = !SfntTable(face, TTAG_EBLC).empty() || !SfntTable(face, TTAG_CBLC).empty() ||
                               !SfntTable(face, TTAG_sbix).empty();
  if (!embeddedBitmaps) {
    const auto scaled = [&](long long units) { return FixedDivide(units * FPixelSize * 64, em); };
    const std::vector<unsigned char> hhea = SfntTable(face, TTAG_hhea);
    if (hhea.size() >= 10) {
      const auto a = static_cast<std::int16_t>(Big16(hhea, 4));
      const auto d = static_cast<std::int16_t>(Big16(hhea, 6));
            if (a != 0 || d != 0) ascent = scaled(a), descent = -scaled(d);
    }
    const std::vector<unsigned char> os2Table = SfntTable(face, TTAG_OS2);
    if (os2Table.size() >= 78) {
      const std::uint16_t selection = Big16(os2Table, 62);
      if ((selection & 0x80) != 0) {
        const auto a = static_cast<std::int16_t>(Big16(os2Table, 68));
        const auto d = static_cast<std::int16_t>(Big16(os2Table, 70));
                if (a != 0 || d != 0) ascent = scaled(a), descent = -scaled(d);
      } else {
        const std::uint16_t a = Big16(os2Table, 74);
        const std::uint16_t d = Big16(os2Table, 76);
        if (a != 0 || d != 0) ascent = scaled(a), descent = scaled(d);
      }
    }
    ascent = FixedRound(ascent);
    descent = FixedRound(descent);
  }
  FAscent = FixedToInt(ascent);
  FHeight = FAscent + FixedToInt(descent);

  // Every byte's glyph through the Unicode map (Latin-1 is its first 256 code points); the
  // advances follow on first use.
  std::unordered_map<FT_UInt, std::vector<unsigned char>> codesOf;
  for (int c = 0; c < 256; ++c) {
    FT_UInt glyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(c));
    if (glyph == 0 && (c == 0xA0 || c == 0x09)) glyph = FT_Get_Char_Index(face, 0x20);
    FIndex[static_cast<std::size_t>(c)] = glyph;
    codesOf[glyph].push_back(static_cast<unsigned char>(c));
  }

  // Kerning as Qt applies it to laid-out text without shaping: the horizontal pairs of the
  // kern table's format-0 subtables, scaled by the size and rounded to whole pixels.
  const std::vector<unsigned char> kern = SfntTable(face, TTAG_kern);
  const long long ppem = sm.x_ppem;
  if (kern.size() >= 4 && Big16(kern, 0) == 0 && ppem != 0) {
    const long long scale = FixedDivide(em, ppem * 64);
    const int subtables = Big16(kern, 2);
    std::size_t offset = 4;
    for (int i = 0; i < subtables && offset + 6 <= kern.size(); ++i) {
      const std::uint16_t version = Big16(kern, offset);
      const std::uint16_t length = Big16(kern, offset + 2);
      const std::uint16_t coverage = Big16(kern, offset + 4);
      if (version == 0 && coverage == 0x0001) {
        if (offset + length > kern.size()) break;
        const std::size_t data = offset + 6;
        const int pairs = Big16(kern, data);
        if (pairs * 6 + 8 > length - 6) break;
        for (int k = 0; k < pairs; ++k) {
          const std::size_t at = data + 8 + 6 * static_cast<std::size_t>(k);
          const auto value = static_cast<std::int16_t>(Big16(kern, at + 4));
          const int adjust = FixedToInt(FixedDivide(value * 64LL, scale));
          if (adjust == 0) continue;
          const auto l = codesOf.find(Big16(kern, at));
          const auto r = codesOf.find(Big16(kern, at + 2));
          if (l == codesOf.end() || r == codesOf.end()) continue;
          for (unsigned char lc : l->second)
            for (unsigned char rc : r->second) {
              FKerning.emplace_back(static_cast<std::uint16_t>(lc * 256 + rc), adjust);
              FKernsFrom[lc] = true;
            }
        }
      }
      if (length < 6) break;
      offset += length;
    }
    // The first pair listed wins, as in a search of the sorted table.
    std::stable_sort(FKerning.begin(), FKerning.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    FKerning.erase(std::unique(FKerning.begin(), FKerning.end(),
                               [](const auto& a, const auto& b) { return a.first == b.first; }),
                   FKerning.end());
  }

  // Decoration lines as Qt's painter draws them with a pen of the face's line thickness:
  // the underline below the baseline at the face's position (kept within the descent), the
  // strike-out a third of the ascent above it.
  // The face gives the underline's centre; Qt places the line's top edge.
  double thickness = FT_MulFix(face->underline_thickness, sm.y_scale) / 64.0;
  const double position = -FT_MulFix(face->underline_position, sm.y_scale) / 64.0 - thickness / 2;
  if (thickness < 1) thickness = 1;
  const double descentPixels = static_cast<double>(descent) / 64.0;
  double underlineOffset = std::ceil(position) + 0.5;
  if (position <= descentPixels) underlineOffset = std::min(underlineOffset, descentPixels - 0.5);
  const auto line = [&](double y) {
    TLine l;
    if (thickness <= 1) {
      // A pen of one pixel or less draws the row its line lies on.
      l.Top = static_cast<int>(std::floor(y));
      l.Height = 1;
    } else {
      // A wider pen fills the rows whose centres it covers.
      l.Top = static_cast<int>(std::ceil(y - thickness / 2 - 0.5));
      l.Height = static_cast<int>(std::ceil(y + thickness / 2 - 0.5)) - l.Top;
    }
    return l;
  };
  FUnderlineLine = line(FAscent + underlineOffset);
  FStrikeOutLine = line(FAscent - static_cast<double>(ascent) / 64.0 / 3.0);
}

TFontTable::~TFontTable() = default;

int TFontTable::Kerning(unsigned char left, unsigned char right) const {
  const auto key = static_cast<std::uint16_t>(left * 256 + right);
  const auto it = std::lower_bound(FKerning.begin(), FKerning.end(), key,
                                   [](const auto& pair, std::uint16_t k) { return pair.first < k; });
  return it != FKerning.end() && it->first == key ? it->second : 0;
}

int TFontTable::LoadAdvance(unsigned char c) const {
  const std::lock_guard lock(FDrawing);
  if (FAdvanceKnown[c].load(std::memory_order_relaxed)) return FAdvance[c];
  int advance = 0;
  if (FValid && FState) {
    const std::lock_guard freeType(FreeType().Lock);
    FT_Face face = FState->Face->Face;
    const FT_UInt glyph = FIndex[c];
    // The hinted advance in whole pixels; outlines filled as they are (large sizes) take the
    // unhinted one, rounded.
    if (FT_Activate_Size(FState->Size) != 0) {
      advance = 0;
    } else if (FPixelSize > MaxBitmapGlyphPixels) {
      if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH) == 0) {
        if (FState->Embolden) FT_GlyphSlot_Embolden(face->glyph);
        advance = static_cast<int>(FixedRound(face->glyph->advance.x) >> 6);
      }
    } else if (LoadGlyph(face, glyph, FState->Embolden, FState->Oblique)) {
      advance = static_cast<int>(FixedRound(face->glyph->advance.x) >> 6);
    }
  }
  FAdvance[c] = advance;
  FAdvanceKnown[c].store(true, std::memory_order_release);
  return advance;
}

int TFontTable::Width(std::string_view text) const {
  if (!FValid) return 0;
  long x = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    x += Advance(c);
    if (i + 1 < text.size() && FKernsFrom[c]) x += Kerning(c, static_cast<unsigned char>(text[i + 1]));
  }
  return static_cast<int>(std::clamp<long>(x, 0, MaxFontPixels * 1000L));
}

const TFontTable::TGlyph& TFontTable::Glyph(unsigned char c) {
  if (FDrawn[c].load(std::memory_order_acquire)) return FGlyphs[c];
  const std::lock_guard lock(FDrawing);
  if (FDrawn[c].load(std::memory_order_relaxed)) return FGlyphs[c];
  Draw(c, FGlyphs[c]);
  FDrawn[c].store(true, std::memory_order_release);
  return FGlyphs[c];
}

namespace {

// A glyph's bitmap as one byte a pixel, its top-left pixel at (Left, Top) from the origin.
struct TPixels {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  std::vector<std::uint8_t> Ink;
};

void FromMono(const FT_Bitmap& bitmap, TPixels& pixels) {
  pixels.Width = static_cast<int>(bitmap.width);
  pixels.Height = static_cast<int>(bitmap.rows);
  pixels.Ink.assign(static_cast<std::size_t>(pixels.Width) * static_cast<std::size_t>(pixels.Height), 0);
  for (int y = 0; y < pixels.Height; ++y) {
    const unsigned char* row = bitmap.buffer + static_cast<long>(y) * bitmap.pitch;
    for (int x = 0; x < pixels.Width; ++x)
      pixels.Ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.Width) + static_cast<std::size_t>(x)] =
          (row[x >> 3] & (0x80 >> (x & 7))) != 0 ? 1 : 0;
  }
}

}  // namespace

void TFontTable::Draw(unsigned char c, TGlyph& mask) {
  TPixels pixels;
  {
    const std::lock_guard lock(FreeType().Lock);
    FT_Face face = FState->Face->Face;
    if (FT_Activate_Size(FState->Size) != 0) return;
    const FT_UInt glyph = FIndex[c];
    if (FPixelSize <= MaxBitmapGlyphPixels) {
      if (!LoadGlyph(face, glyph, FState->Embolden, FState->Oblique) ||
          FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0 ||
          face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
        return;
      FromMono(face->glyph->bitmap, pixels);
      pixels.Left = face->glyph->bitmap_left;
      pixels.Top = -face->glyph->bitmap_top;
    } else {
      // Large glyphs: the unhinted outline scaled to the size and filled, pixel centres inside.
      // The outline in font units scaled in two steps, through the em at 26.6 and then to the
      // size, as Qt's painter scales it: other rounding moves an edge across a pixel centre.
      if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0 ||
          face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return;
      FT_GlyphSlot slot = face->glyph;
      FT_Outline& outline = slot->outline;
      const FT_Fixed scale = FT_MulDiv(FPixelSize * 64L, 1L << 10, face->units_per_EM);
      for (int i = 0; i < outline.n_points; ++i) {
        outline.points[i].x = FT_MulFix(outline.points[i].x * 64, scale);
        outline.points[i].y = FT_MulFix(outline.points[i].y * 64, scale);
      }
      if (FState->Embolden) FT_Outline_EmboldenXY(&outline, FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24,
                                                  FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24);
      if (FState->Oblique) {
        FT_Matrix shear = {0x10000L, 0x0366AL, 0, 0x10000L};
        FT_Outline_Transform(&outline, &shear);
      }
      FT_BBox box;
      FT_Outline_Get_CBox(&outline, &box);
      const long x0 = box.xMin >> 6, y1 = (box.yMax + 63) >> 6;
      const long x1 = (box.xMax + 63) >> 6, y0 = box.yMin >> 6;
      if (x1 <= x0 || y1 <= y0) return;
      FT_Outline_Translate(&outline, -x0 * 64, -y0 * 64);
      FT_Bitmap bitmap{};
      bitmap.width = static_cast<unsigned>(x1 - x0);
      bitmap.rows = static_cast<unsigned>(y1 - y0);
      bitmap.pitch = static_cast<int>((bitmap.width + 7) / 8);
      bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
      bitmap.num_grays = 2;
      std::vector<unsigned char> bits(static_cast<std::size_t>(bitmap.pitch) * bitmap.rows, 0);
      bitmap.buffer = bits.data();
      outline.flags |= FT_OUTLINE_IGNORE_DROPOUTS;
      if (FT_Outline_Get_Bitmap(FreeType().Library, &outline, &bitmap) != 0) return;
      FromMono(bitmap, pixels);
      pixels.Left = static_cast<int>(x0);
      pixels.Top = static_cast<int>(-y1);
    }
  }
  // Rows and columns without ink are cut off: the copy then touches only ink.
  const int w = pixels.Width, h = pixels.Height;
  const auto ink = [&](int x, int y) {
    return pixels.Ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] != 0;
  };
  int inkTop = h, inkBottom = -1, inkLeft = w, inkRight = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (ink(x, y)) {
        inkTop = std::min(inkTop, y), inkBottom = std::max(inkBottom, y);
        inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
      }
  if (inkBottom < 0) return;
  const int mw = inkRight - inkLeft + 1, mh = inkBottom - inkTop + 1;
  mask.Left = pixels.Left + inkLeft;
  mask.Top = pixels.Top + inkTop;
  mask.Width = mw;
  mask.Height = mh;
  mask.Pixels.assign(static_cast<std::size_t>(mw) * static_cast<std::size_t>(mh), 0);
  for (int y = 0; y < mh; ++y) {
    std::uint8_t* line = mask.Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(mw);
    for (int x = 0; x < mw; ++x) line[x] = ink(inkLeft + x, inkTop + y) ? 1 : 0;
    for (int x = 0; x < mw;) {
      if (line[x] == 0) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < mw && line[x] != 0) ++x;
      mask.Runs.push_back({mask.Top + y, mask.Left + start, mask.Left + x});
    }
  }
}

void TFontTable::Complete() {
  for (int c = 0; c < 256; ++c) {
    Glyph(static_cast<unsigned char>(c));
    Advance(static_cast<unsigned char>(c));
  }
}

}  // namespace zimbrel
