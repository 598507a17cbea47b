// Path splitting and joining, absolute and relative paths, file tests and the
// exact file search.
#include "util/PathUtil.h"

#include <shlwapi.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ModulePath.h"
#include "util/TextUtil.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Byte offsets of the parts: drive [0, driveEnd), directory [driveEnd,
// directoryEnd), name [directoryEnd, nameEnd), extension [nameEnd, length).
struct PathParts {
  // Each part starts where the one before it ends, so two equal neighbouring offsets mean an empty
  // part.
  int driveEnd = 0;
  int directoryEnd = 0;
  int nameEnd = 0;
  int length = 0;
  bool wildcard = false;
};

// Finds all parts in one pass over the characters. "C:\dir.x\map.gst" gives driveEnd 2,
// directoryEnd 9, nameEnd 12 and length 16: the dot at 6 is forgotten at the separator at 8.
PathParts FindParts(const char* path, int length, UINT codePage) {
  PathParts parts;
  parts.length = length;
  if (length >= 2 && path[1] == ':') parts.driveEnd = 2;
  int lastSeparator = -1;
  int lastDot = -1;
  for (int i = 0; i < length;) {
    const int step = Base::Mb::CharLength(path, length, i, codePage);
    // Only single-byte characters are compared; a double-byte one is stepped over whole, so its
    // second byte cannot pass for a separator, a dot or a wildcard.
    if (step == 1) {
      const char c = path[i];
      if (c == '*' || c == '?') {
        parts.wildcard = true;
      } else if (i >= parts.driveEnd && IsSeparator(c)) {
        lastSeparator = i;
        lastDot = -1;  // a dot in a directory name is no extension
      } else if (i >= parts.driveEnd && c == '.') {
        lastDot = i;
      }
    }
    i += step;
  }
  parts.directoryEnd = lastSeparator >= 0 ? lastSeparator + 1 : parts.driveEnd;
  // Each later dot replaces the one before, so "a.b.c" splits into "a.b" and ".c", while ".txt"
  // has an empty name and is all extension.
  parts.nameEnd = lastDot >= 0 ? lastDot : length;
  return parts;
}

int FlagsOf(const PathParts& p) {
  int flags = 0;
  if (p.driveEnd > 0) flags |= kSplitHasDrive;
  if (p.directoryEnd > p.driveEnd) flags |= kSplitHasDirectory;
  if (p.nameEnd > p.directoryEnd) flags |= kSplitHasName;
  if (p.length > p.nameEnd) flags |= kSplitHasExtension;
  if (p.wildcard) flags |= kSplitHasWildcard;
  return flags;
}

void CopyPart(char* out, int outSize, const char* start, int count, UINT codePage) {
  if (!out) return;
  // The part ends in the middle of the path, without a terminator of its own, so a terminated copy
  // is cut instead. The limit is one below the buffer size to leave room for the terminator.
  const std::string part(start, static_cast<size_t>(count));
  CopyTextBounded(out, part.c_str(), outSize - 1, codePage);
}

// True when the text's last character is a single-byte "\" or "/".
bool EndsWithSeparator(const char* text, int length, UINT codePage) {
  int last = -1;
  // Walks from the front, because a byte seen from the back does not tell whether it is the second
  // half of a character. last ends as the start of the final character, which is length - 1 only
  // when that character is one byte long.
  for (int i = 0; i < length; i += Base::Mb::CharLength(text, length, i, codePage)) last = i;
  return last >= 0 && last == length - 1 && IsSeparator(text[last]);
}

// Stricter than EndsWithSeparator: a final "/" does not count. The index length - 1 is valid
// because the first test fails for empty text.
bool EndsWithBackslash(const char* text, int length, UINT codePage) {
  return EndsWithSeparator(text, length, codePage) && text[length - 1] == '\\';
}

// The working copies of MakeRelativePath come from one module-wide ring, so
// the call allocates nothing. A copy lives only during its call; the lock
// keeps two threads from being handed the same bytes.
class ScratchRing {
 public:
  static constexpr size_t kSize = 16384;

  // The caller must hold Lock() from before this call until it is done with the bytes, since a
  // later call may hand out the same ones again. Null when count exceeds the whole ring.
  char* Take(size_t count) {
    if (count > kSize) return nullptr;
    // A block is never split across the end: at position 16000 a request for 500 bytes starts
    // again at 0 and leaves the tail unused.
    if (m_position + count > kSize) m_position = 0;
    char* start = m_buffer + m_position;
    m_position += count;
    return start;
  }
  std::mutex& Lock() { return m_lock; }

 private:
  std::mutex m_lock;
  size_t m_position = 0;
  char m_buffer[kSize];
};

ScratchRing& RelativePathRing() {
  static ScratchRing ring;
  return ring;
}

}  // namespace

int SplitPath(const char* path, char* drive, char* directory, char* name, char* extension,
              UINT codePage) {
  if (!path) path = "";
  const PathParts p = FindParts(path, static_cast<int>(strlen(path)), codePage);
  CopyPart(drive, _MAX_DRIVE, path, p.driveEnd, codePage);
  CopyPart(directory, _MAX_DIR, path + p.driveEnd, p.directoryEnd - p.driveEnd, codePage);
  CopyPart(name, _MAX_FNAME, path + p.directoryEnd, p.nameEnd - p.directoryEnd, codePage);
  CopyPart(extension, _MAX_EXT, path + p.nameEnd, p.length - p.nameEnd, codePage);
  // The flags come from the offsets, not from the buffers, so they hold for skipped and shortened
  // outputs too.
  return FlagsOf(p);
}

int SplitPath(const char* path, CString* drive, CString* directory, CString* name,
              CString* extension, UINT codePage) {
  if (!path) path = "";
  const PathParts p = FindParts(path, static_cast<int>(strlen(path)), codePage);
  if (drive) *drive = CString(path, p.driveEnd);
  if (directory) *directory = CString(path + p.driveEnd, p.directoryEnd - p.driveEnd);
  if (name) *name = CString(path + p.directoryEnd, p.nameEnd - p.directoryEnd);
  if (extension) *extension = CString(path + p.nameEnd, p.length - p.nameEnd);
  return FlagsOf(p);
}

void MakePath(CString& path, const char* drive, const char* directory, const char* name,
              const char* extension, UINT codePage) {
  std::string out;
  if (drive && *drive) {
    // Only the first character of drive is used, so "C" and "C:" give the same result.
    out += drive[0];
    out += ':';
  }
  // Without a directory no separator is added: drive "C:" and name "a" become "C:a", which is
  // relative to the current directory of that drive.
  if (directory && *directory) {
    out += directory;
    if (!EndsWithSeparator(directory, static_cast<int>(strlen(directory)), codePage)) out += '\\';
  }
  if (name) out += name;
  if (extension && *extension) {
    if (extension[0] != '.') out += '.';
    out += extension;
  }
  path = CString(out.c_str(), static_cast<int>(out.size()));
}

CString AsDirectory(const CString& directory, UINT codePage) {
  if (directory.IsEmpty() ||
      EndsWithSeparator(directory.GetString(), directory.GetLength(), codePage))
    return directory;
  return directory + "\\";
}

CString MakeAbsolutePath(const char* path, const char* basePath, UINT codePage) {
  if (!path || !*path) return CString();
  CString drive, directory, name, extension;
  SplitPath(path, &drive, &directory, &name, &extension, codePage);
  CString result;
  // The path is not empty here, so path[1] is at worst the terminator.
  const bool network = IsSeparator(path[0]) && IsSeparator(path[1]);
  if (!drive.IsEmpty() || network) {
    MakePath(result, drive, directory, name, extension, codePage);
    return result;
  }
  // Base directory and path directory are joined as they are: a rooted path
  // without a drive lands below the base's directory.
  CString baseDrive, baseDirectory;
  // With base "C:\maps\world.gst" and path "data\a.tab", the base gives "C:" and "C:\maps\"
  // without its drive, so the result is "C:\maps\data\a.tab". Steps such as "..\" are joined as
  // text and not resolved.
  SplitPath(basePath ? basePath : "", &baseDrive, &baseDirectory, nullptr, nullptr, codePage);
  MakePath(result, baseDrive, baseDirectory + directory, name, extension, codePage);
  return result;
}

CString& MakeRelativePath(CString& path, const char* baseDirectory, bool isDirectory,
                          UINT codePage) {
  if (!baseDirectory || !*baseDirectory) return path;
  const int baseLength = static_cast<int>(strlen(baseDirectory));
  // 259 characters, an added "\" and the terminator just fill the 261 bytes of base.
  if (baseLength > 259) return path;  // a cut base would remove a wrong prefix
  char base[261];
  memcpy(base, baseDirectory, static_cast<size_t>(baseLength) + 1);
  int prefixLength = baseLength;
  // The closing "\" makes the match end at a whole directory name: base "C:\maps" must not match
  // "C:\mapsold\a.tab".
  if (!EndsWithBackslash(base, baseLength, codePage)) {
    base[prefixLength++] = '\\';
    base[prefixLength] = '\0';
  }

  ScratchRing& ring = RelativePathRing();
  std::lock_guard<std::mutex> hold(ring.Lock());
  const int length = path.GetLength();
  // The extra bytes cover the terminator and the "\" that may be appended below. The amount is
  // tied to kMakeRelativePathMaxLength in the header, so change both together.
  char* work = ring.Take(static_cast<size_t>(length) + 260);
  if (!work) return path;  // longer than the ring can hold: left as it is
  memcpy(work, path.GetString(), static_cast<size_t>(length) + 1);

  int workLength = length;
  if (isDirectory && workLength > 0 && !EndsWithBackslash(work, workLength, codePage)) {
    work[workLength++] = '\\';
    work[workLength] = '\0';
  }
  // A directory path is all directory; otherwise drive and directory are the
  // bytes up to the last separator.
  const int directoryEnd =
      isDirectory ? workLength : FindParts(work, workLength, codePage).directoryEnd;
  // The prefix has to lie within drive and directory. For base "C:\maps" the prefix is 8 bytes
  // long; "C:\Maps\data\a.tab" has directoryEnd 13, so the prefix matches and "data\a.tab"
  // remains.
  if (directoryEnd >= prefixLength &&
      Base::Mb::CompareNoCase(work, prefixLength, base, prefixLength, codePage) == 0) {
    // Source and target overlap, hence memmove; the extra byte moves the terminator along.
    memmove(work, work + prefixLength, static_cast<size_t>(workLength - prefixLength) + 1);
    workLength -= prefixLength;
  }
  if (workLength == 2 && work[0] == '.' && work[1] == '\\') {
    workLength = 0;
    work[0] = '\0';
  }
  // Assigned while the lock is still held, because work points into the shared ring.
  path = CString(work, workLength);
  return path;
}

// Works in two steps: first the absolute form, then, if that lies below one of the two
// directories, the relative path from the base. path is written only at the end, so the early
// returns leave it as it was.
void MakePathRelative(CString& path, const char* baseDirectory, const char* secondDirectory) {
  if (path.IsEmpty()) return;
  // The shell functions used below write to buffers of MAX_PATH characters and take no size.
  if (path.GetLength() >= MAX_PATH) return;  // no absolute form fits the shell buffers
  const char* baseText = baseDirectory ? baseDirectory : "";
  if (strlen(baseText) > 260) return;
  char base[MAX_PATH + 2] = {};
  lstrcpynA(base, baseText, static_cast<int>(sizeof base));
  PathRemoveBackslashA(base);

  char absolute[MAX_PATH] = {};
  if (PathIsRelativeA(path)) {
    if (!PathCombineA(absolute, base, path)) return;
  } else {
    if (!PathCanonicalizeA(absolute, path)) return;
  }

  char second[MAX_PATH + 2] = {};
  // A second directory that is too long is ignored, whereas a base that is too long ends the call.
  if (secondDirectory && *secondDirectory && strlen(secondDirectory) <= 260) {
    lstrcpynA(second, secondDirectory, static_cast<int>(sizeof second));
    PathRemoveBackslashA(second);
  }
  // An empty prefix would count as the prefix of everything.
  const bool below = (base[0] && PathIsPrefixA(base, absolute)) ||
                     (second[0] && PathIsPrefixA(second, absolute));
  // The second directory only widens what counts as below; the result still starts from the base.
  // With base "C:\app\maps" and second "C:\app", "C:\app\data\a.tab" becomes "..\data\a.tab".
  if (below && base[0]) {
    char relative[MAX_PATH] = {};
    // Fails when the two have no common root, such as a second directory on another drive; the
    // absolute form is stored then.
    if (PathRelativePathToA(relative, base, FILE_ATTRIBUTE_DIRECTORY, absolute,
                            FILE_ATTRIBUTE_DIRECTORY)) {
      const char* start = relative;
      if (start[0] == '.' && start[1] == '\\') start += 2;
      path = start;
      return;
    }
  }
  path = absolute;
}

bool CheckFileExists(const char* path) {
  if (!path || !*path) return false;
  // The run-time library may open a directory for reading; it is no file.
  const DWORD attributes = GetFileAttributesA(path);
  // Failing to get the attributes does not settle the answer; the attempt to open the file below
  // does.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  FILE* file = fopen(path, "rb");
  if (!file) return false;
  fclose(file);
  return true;
}

uint32_t GetFileWriteTime(const char* path) {
  if (!path || !*path) return 0;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return 0;
  // The high half is widened before the shift; in 32 bits it would be lost.
  const unsigned long long ticks =
      (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) |
      data.ftLastWriteTime.dwLowDateTime;
  constexpr unsigned long long kTicksTo1970 = 116444736000000000ULL;  // 100 ns units
  if (ticks < kTicksTo1970) return 0;
  const unsigned long long seconds = (ticks - kTicksTo1970) / 10000000ULL;
  // Clamped rather than cut, so a very late time does not wrap round to an early one.
  return seconds > 0xFFFFFFFFULL ? 0xFFFFFFFFu : static_cast<uint32_t>(seconds);
}

namespace {

// The pattern's last component, taken from a copy of any length.
std::string PatternFilePart(const char* pattern) {
  // PathStripPathA edits its argument in place, so it gets a writable copy, terminator included.
  std::vector<char> copy(pattern, pattern + strlen(pattern) + 1);
  PathStripPathA(copy.data());
  return std::string(copy.data());
}

bool EntryMatches(const WIN32_FIND_DATAA& data, const std::string& spec) {
  // Looks at cFileName alone; the short name is in cAlternateFileName and plays no part.
  return PathMatchSpecA(data.cFileName, spec.c_str()) != FALSE;
}

}  // namespace

HANDLE FindFirstFileExact(const char* pattern, WIN32_FIND_DATAA* findData) {
  if (!pattern || !findData) return INVALID_HANDLE_VALUE;
  HANDLE search = FindFirstFileA(pattern, findData);
  if (search == INVALID_HANDLE_VALUE) return search;
  // The system's first hit may owe its place to its short name; in that case the search moves on
  // to the first entry whose long name fits.
  if (EntryMatches(*findData, PatternFilePart(pattern))) return search;
  if (FindNextFileExact(search, pattern, findData)) return search;
  // On failure the caller gets no handle, so the search has to be closed here.
  FindClose(search);
  return INVALID_HANDLE_VALUE;
}

// Needs the same pattern the search was started with, since the handle does not give it back.
// After false, findData may hold an entry that did not match, and the handle is still open for the
// caller to close.
bool FindNextFileExact(HANDLE search, const char* pattern, WIN32_FIND_DATAA* findData) {
  if (search == INVALID_HANDLE_VALUE || !search || !pattern || !findData) return false;
  const std::string spec = PatternFilePart(pattern);
  while (FindNextFileA(search, findData)) {
    if (EntryMatches(*findData, spec)) return true;
  }
  return false;
}

bool VExactFileFind::FindFile(const char* pattern) {
  // Ends an earlier search first, so one object can run several in turn without losing a handle.
  Close();
  if (!pattern) return false;
  // Kept because each FindNextFile call has to filter by it again.
  m_pattern = pattern;
  m_handle = FindFirstFileExact(pattern, &m_data);
  return m_handle != INVALID_HANDLE_VALUE;
}

bool VExactFileFind::FindNextFile() {
  if (m_handle == INVALID_HANDLE_VALUE) return false;
  return FindNextFileExact(m_handle, m_pattern, &m_data);
}

void VExactFileFind::Close() {
  if (m_handle != INVALID_HANDLE_VALUE) {
    FindClose(m_handle);
    // The reset lets Close run again, as it does from the destructor, without closing the handle
    // twice.
    m_handle = INVALID_HANDLE_VALUE;
  }
}

bool GetModuleFileVersion(const char* moduleName, DWORD& high, DWORD& low) {
  if (!moduleName) return false;
  // Finds only a module already loaded in this process and adds no reference, so there is nothing
  // to release.
  HMODULE module = GetModuleHandleA(moduleName);
  if (!module) return false;
  const std::string fileName = Base::GetModuleFilePath(module);
  if (fileName.empty()) return false;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(fileName.c_str(), &ignored);
  if (size == 0) return false;
  std::vector<char> block(size);
  if (!GetFileVersionInfoA(fileName.c_str(), 0, size, block.data())) return false;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT infoLength = 0;
  // info points into block, so the two words are copied out before block is destroyed.
  if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &infoLength) || !info ||
      infoLength < sizeof(VS_FIXEDFILEINFO)) {
    return false;
  }
  high = info->dwFileVersionMS;
  low = info->dwFileVersionLS;
  return true;
}
