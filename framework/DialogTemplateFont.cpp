// Dialog template parsing and font replacement. Layout of both forms:
// classic: style, exStyle, item count, x, y, cx, cy, menu, class, title,
//   [point size, face] when DS_SETFONT;
// extended: version 1, signature 0xFFFF, help id, exStyle, style, item
//   count, x, y, cx, cy, menu, class, title, [point size, weight, italic,
//   charset, face] when DS_SETFONT.
// The items follow at the next DWORD boundary.
#include "framework/DialogTemplateFont.h"

#include <cstring>
#include <cwchar>

namespace {

class Reader {
 public:
  Reader(const BYTE* data, size_t size) : m_data(data), m_size(size) {}
  bool Word(WORD* out) {
    if (m_pos + 2 > m_size) return false;
    std::memcpy(out, m_data + m_pos, 2);
    m_pos += 2;
    return true;
  }
  bool Dword(DWORD* out) {
    if (m_pos + 4 > m_size) return false;
    std::memcpy(out, m_data + m_pos, 4);
    m_pos += 4;
    return true;
  }
  bool Byte(BYTE* out) {
    if (m_pos + 1 > m_size) return false;
    *out = m_data[m_pos++];
    return true;
  }
  // A zero-terminated wide string.
  bool String(std::wstring* out) {
    for (;;) {
      WORD c = 0;
      if (!Word(&c)) return false;
      if (c == 0) return true;
      if (out != nullptr) out->push_back(static_cast<wchar_t>(c));
    }
  }
  // Nothing, an ordinal or a string.
  bool StringOrOrdinal() {
    WORD first = 0;
    if (!Word(&first)) return false;
    if (first == 0) return true;
    if (first == 0xFFFF) {
      WORD ordinal = 0;
      return Word(&ordinal);
    }
    return String(nullptr);
  }
  size_t Pos() const { return m_pos; }

 private:
  const BYTE* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

size_t AlignDword(size_t pos) { return (pos + 3) & ~static_cast<size_t>(3); }

void PutWord(std::vector<BYTE>& out, WORD v) {
  out.push_back(static_cast<BYTE>(v & 0xFF));
  out.push_back(static_cast<BYTE>(v >> 8));
}

}  // namespace

bool ParseDialogTemplate(const void* data, size_t size, VDialogTemplateInfo* info) {
  if (data == nullptr || info == nullptr) return false;
  *info = VDialogTemplateInfo{};
  Reader r(static_cast<const BYTE*>(data), size);
  WORD version = 0, signature = 0;
  if (!r.Word(&version) || !r.Word(&signature)) return false;
  info->extended = version == 1 && signature == 0xFFFF;
  Reader h(static_cast<const BYTE*>(data), size);
  DWORD style = 0, exStyle = 0, helpId = 0;
  WORD count = 0, x = 0, y = 0, cx = 0, cy = 0;
  if (info->extended) {
    h.Word(&version);
    h.Word(&signature);
    if (!h.Dword(&helpId) || !h.Dword(&exStyle) || !h.Dword(&style)) return false;
  } else if (!h.Dword(&style) || !h.Dword(&exStyle)) {
    return false;
  }
  if (!h.Word(&count) || !h.Word(&x) || !h.Word(&y) || !h.Word(&cx) || !h.Word(&cy)) return false;
  if (!h.StringOrOrdinal() || !h.StringOrOrdinal() || !h.String(nullptr)) return false;
  info->style = style;
  info->cx = static_cast<short>(cx);
  info->cy = static_cast<short>(cy);
  info->fontOffset = h.Pos();
  if ((style & DS_SETFONT) != 0) {
    info->font.present = true;
    if (!h.Word(&info->font.pointSize)) return false;
    if (info->extended) {
      if (!h.Word(&info->font.weight) || !h.Byte(&info->font.italic) ||
          !h.Byte(&info->font.charset))
        return false;
    }
    if (!h.String(&info->font.face)) return false;
  }
  info->itemsOffset = AlignDword(h.Pos());
  if (info->itemsOffset > size) {
    // A template without items may end right after its header.
    if (count != 0) return false;
    info->itemsOffset = size;
  }
  return true;
}

bool NeedsPropertySheetFont(const VDialogTemplateFont& font, bool dbcsSystem) {
  if (!font.present) return true;
  if (!dbcsSystem) return false;
  return font.face == L"MS Shell Dlg" || font.face == L"MS Sans Serif" || font.face == L"Helv";
}

std::vector<BYTE> ReplaceDialogTemplateFont(const void* data, size_t size, const wchar_t* face,
                                            WORD pointSize) {
  VDialogTemplateInfo info;
  if (face == nullptr || !ParseDialogTemplate(data, size, &info)) return {};
  const BYTE* bytes = static_cast<const BYTE*>(data);
  std::vector<BYTE> out(bytes, bytes + info.fontOffset);
  // The style with DS_SETFONT, at its place in either form.
  const size_t styleAt = info.extended ? 12 : 0;
  DWORD style = info.style | DS_SETFONT;
  std::memcpy(out.data() + styleAt, &style, 4);
  PutWord(out, pointSize);
  if (info.extended) {
    PutWord(out, info.font.present ? info.font.weight : static_cast<WORD>(FW_NORMAL));
    out.push_back(info.font.present ? info.font.italic : 0);
    out.push_back(info.font.present ? info.font.charset : static_cast<BYTE>(DEFAULT_CHARSET));
  }
  for (const wchar_t* p = face; *p != 0; ++p) PutWord(out, static_cast<WORD>(*p));
  PutWord(out, 0);
  out.resize(AlignDword(out.size()), 0);
  // Items are aligned relative to the template's start, so the block moves
  // as a whole to the new DWORD-aligned offset.
  out.insert(out.end(), bytes + info.itemsOffset, bytes + size);
  return out;
}

SIZE DialogTemplateSizeInPixels(const void* data, size_t size) {
  VDialogTemplateInfo info;
  if (!ParseDialogTemplate(data, size, &info)) return SIZE{0, 0};
  int baseX = LOWORD(::GetDialogBaseUnits());
  int baseY = HIWORD(::GetDialogBaseUnits());
  if (info.font.present) {
    HDC screen = ::GetDC(nullptr);
    if (screen != nullptr) {
      LOGFONTW lf{};
      lf.lfHeight = -::MulDiv(info.font.pointSize, ::GetDeviceCaps(screen, LOGPIXELSY), 72);
      lf.lfWeight = info.font.weight;
      lf.lfItalic = info.font.italic;
      lf.lfCharSet = info.font.charset;
      wcsncpy(lf.lfFaceName, info.font.face.c_str(), LF_FACESIZE - 1);
      HFONT font = ::CreateFontIndirectW(&lf);
      if (font != nullptr) {
        HGDIOBJ old = ::SelectObject(screen, font);
        TEXTMETRICW tm{};
        SIZE extent{};
        static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        if (::GetTextMetricsW(screen, &tm) &&
            ::GetTextExtentPoint32W(screen, kLetters, 52, &extent) && extent.cx > 0) {
          baseX = (extent.cx / 26 + 1) / 2;
          baseY = tm.tmHeight;
        }
        ::SelectObject(screen, old);
        ::DeleteObject(font);
      }
      ::ReleaseDC(nullptr, screen);
    }
  }
  return SIZE{::MulDiv(info.cx, baseX, 4), ::MulDiv(info.cy, baseY, 8)};
}

bool GetPropertySheetFont(std::wstring* face, WORD* pointSize) {
  // The property sheet's own template in the common controls library.
  constexpr WORD kPropertySheetTemplate = 1006;
  HMODULE comctl = ::GetModuleHandleA("comctl32.dll");
  HMODULE loaded = nullptr;
  if (comctl == nullptr) comctl = loaded = ::LoadLibraryA("comctl32.dll");
  if (comctl == nullptr) return false;
  // The reference taken here goes when the font has been read.
  struct Unload {
    HMODULE module;
    ~Unload() {
      if (module != nullptr) ::FreeLibrary(module);
    }
  } unload{loaded};
  HRSRC res = ::FindResourceA(comctl, MAKEINTRESOURCEA(kPropertySheetTemplate), RT_DIALOG);
  HGLOBAL block = res != nullptr ? ::LoadResource(comctl, res) : nullptr;
  const void* data = block != nullptr ? ::LockResource(block) : nullptr;
  VDialogTemplateInfo info;
  if (data == nullptr || !ParseDialogTemplate(data, ::SizeofResource(comctl, res), &info) ||
      !info.font.present || info.font.face.empty())
    return false;
  if (face != nullptr) *face = info.font.face;
  if (pointSize != nullptr) *pointSize = info.font.pointSize;
  return true;
}
