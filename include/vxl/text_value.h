#pragma once
// TextValue: the runtime's one string type, a counted byte string that is
// always NUL-terminated. Empty values share one static read-only NUL byte, so
// they cost no allocation. Text has no encoding of its own; comparisons are
// byte-wise and case-sensitive, never locale-dependent.

#include <concepts>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vxl {

// The byte every empty TextValue points at. Never written, never freed.
extern const char emptyText[1];

class TextValue {
 public:
  // Layout relied on by compiled user programs: do not reorder.
  char* buffer;       // the text plus a NUL; never null while the value lives
  uint32_t capacity;  // bytes allocated at buffer; 0 for the shared empty text
  uint32_t length;    // text bytes before the terminating NUL

  constexpr TextValue() noexcept
      : buffer(const_cast<char*>(emptyText)), capacity(0), length(0) {}
  TextValue(const char* text);  // NOLINT: byte strings convert implicitly
  TextValue(const TextValue& other);
  TextValue(TextValue&& other) noexcept;
  explicit TextValue(int32_t value);  // integerText
  explicit TextValue(float value);    // numberText of the widened value
  explicit TextValue(double value);   // numberText
  ~TextValue();

  TextValue& operator=(const char* text);
  TextValue& operator=(const TextValue& other);
  TextValue& operator=(TextValue&& other) noexcept;

  // Replaces the text with a block of exactly strlen(text) + 1 bytes.
  void assignExact(const char* text);
  // Frees the block and returns to the shared empty text.
  void clear();

  // Makes room for n text bytes plus the NUL. Grows to ((n + 1) & ~15) + 16
  // bytes, never geometrically. With keep the old text survives; without it
  // the new block starts with a NUL and `length` is left for the caller.
  void reserve(uint32_t n, bool keep);
  // After foreign code wrote into a reserved buffer: length = bytes before the
  // first NUL, forcing a NUL into the last byte when the block holds none.
  void recountLength();
  // Cuts the text at n when 0 <= n < capacity; otherwise nothing happens.
  void setLength(int32_t n);
  // Drops trailing control bytes (0-31); bytes above 127 are text and stay.
  void trimTrailingControls();

  TextValue& append(const char* text);
  TextValue& append(const TextValue& text);
  TextValue& append(int32_t value);
  TextValue& append(float value);
  TextValue& append(double value);
  // Appends count raw bytes (which may include NULs).
  TextValue& appendBytes(const char* bytes, uint32_t count);

  TextValue& operator+=(const char* text) { return append(text); }
  TextValue& operator+=(const TextValue& text) { return append(text); }
  TextValue& operator+=(int32_t value) { return append(value); }
  TextValue& operator+=(float value) { return append(value); }
  TextValue& operator+=(double value) { return append(value); }

  const char* c_str() const noexcept { return buffer; }
  bool empty() const noexcept { return length == 0; }
  std::string_view view() const noexcept { return {buffer, length}; }

 private:
  void releaseBlock() noexcept;
};

// The one way numbers become text: decimal integers, and doubles with at most
// 10 significant digits ("3", "0.5", "0.3333333333", "1e+20"), never a comma.
TextValue integerText(int32_t value);
TextValue numberText(double value);

// The way text becomes numbers. textToNumber reads optional blanks, a sign,
// digits with an optional point and exponent, and stops at the first byte
// that does not fit; textToInteger reads decimal digits only. Text that is
// not a number reads as 0. Neither depends on the process locale.
double textToNumber(const char* text);
double textToNumber(const TextValue& text);
int32_t textToInteger(const char* text);
int32_t textToInteger(const TextValue& text);

// Concatenation. The left operand is turned into text, then the right one is
// appended. (Two byte strings or two numbers cannot meet here in C++.)
TextValue operator+(const TextValue& left, const char* right);
TextValue operator+(const TextValue& left, const TextValue& right);
TextValue operator+(const TextValue& left, int32_t right);
TextValue operator+(const TextValue& left, float right);
TextValue operator+(const TextValue& left, double right);
TextValue operator+(const char* left, const TextValue& right);
TextValue operator+(int32_t left, const TextValue& right);
TextValue operator+(float left, const TextValue& right);
TextValue operator+(double left, const TextValue& right);

// A temporary on the left is extended in place: "a" + t + "b" + u allocates
// for the growth only.
template <typename Right>
  requires requires(TextValue& text, const Right& right) { text.append(right); }
TextValue operator+(TextValue&& left, const Right& right) {
  left.append(right);
  return static_cast<TextValue&&>(left);
}

namespace text_detail {
inline const char* bytesOf(const char* text) { return text ? text : emptyText; }
inline const char* bytesOf(const TextValue& text) { return text.buffer; }
inline int order(const char* a, const char* b) { return std::strcmp(a, b); }

template <typename T>
concept NumberOperand =
    std::same_as<T, double> || std::same_as<T, float> || std::same_as<T, int32_t>;

// A text meets a number as the number's own kind: integers read the text
// with textToInteger, floating-point numbers with textToNumber.
template <NumberOperand N>
auto textAsNumber(const TextValue& text) {
  if constexpr (std::same_as<N, int32_t>)
    return textToInteger(text);
  else
    return textToNumber(text);
}
}  // namespace text_detail

// strcmp of the two texts (negative, 0, positive).
inline int32_t compare(const TextValue& a, const char* b) {
  return text_detail::order(a.buffer, text_detail::bytesOf(b));
}
inline int32_t compare(const TextValue& a, const TextValue& b) {
  return text_detail::order(a.buffer, b.buffer);
}
// Text against a number: -1, 0 or 1.
int32_t compare(const TextValue& text, double number);
int32_t compare(const TextValue& text, int32_t number);

// Text with text: byte-wise strcmp order. Equality of two TextValues also
// requires equal lengths, so an embedded NUL makes them differ.
inline bool operator==(const TextValue& a, const TextValue& b) {
  return a.length == b.length && text_detail::order(a.buffer, b.buffer) == 0;
}

#define VXL_TEXT_ORDER_OPERATOR(op)                                               \
  inline bool operator op(const TextValue& a, const char* b) {                   \
    return text_detail::order(a.buffer, text_detail::bytesOf(b)) op 0;           \
  }                                                                              \
  inline bool operator op(const char* a, const TextValue& b) {                   \
    return text_detail::order(text_detail::bytesOf(a), b.buffer) op 0;           \
  }                                                                              \
  template <text_detail::NumberOperand N>                                        \
  bool operator op(const TextValue& text, N number) {                            \
    return text_detail::textAsNumber<N>(text) op number;                         \
  }                                                                              \
  template <text_detail::NumberOperand N>                                        \
  bool operator op(N number, const TextValue& text) {                            \
    return number op text_detail::textAsNumber<N>(text);                         \
  }
VXL_TEXT_ORDER_OPERATOR(==)
VXL_TEXT_ORDER_OPERATOR(!=)
VXL_TEXT_ORDER_OPERATOR(<)
VXL_TEXT_ORDER_OPERATOR(>)
VXL_TEXT_ORDER_OPERATOR(<=)
VXL_TEXT_ORDER_OPERATOR(>=)
#undef VXL_TEXT_ORDER_OPERATOR

// Always the negation of ==, so that two values are either equal or not,
// also when one of them holds a NUL byte inside its length.
inline bool operator!=(const TextValue& a, const TextValue& b) { return !(a == b); }
inline bool operator<(const TextValue& a, const TextValue& b) {
  return text_detail::order(a.buffer, b.buffer) < 0;
}
inline bool operator>(const TextValue& a, const TextValue& b) {
  return text_detail::order(a.buffer, b.buffer) > 0;
}
inline bool operator<=(const TextValue& a, const TextValue& b) {
  return text_detail::order(a.buffer, b.buffer) <= 0;
}
inline bool operator>=(const TextValue& a, const TextValue& b) {
  return text_detail::order(a.buffer, b.buffer) >= 0;
}

}  // namespace vxl
