#pragma once
// The parts of an HTTP GET that do not touch the network: the request, the
// search for the end of the response headers, and the text collector of the
// fetch-to-text command.

#include <cstdint>
#include <string>
#include <string_view>

namespace vxl::net {

// Pieces of at most this size feed the fetch-to-text command; which piece is
// dropped whole depends on it.
constexpr size_t kTextPieceSize = 1023;

// Headers longer than this end the fetch as a receive error: a server that
// sends headers for ever would otherwise hold the command for ever.
constexpr size_t kHeaderLimit = 1 << 20;

// "GET <path> HTTP/1.0\r\nHost:<server>\r\nAccept: */*\r\nUser-Agent: Vexlang\r\n\r\n"
std::string httpRequest(std::string_view path, std::string_view server);

// Counts line ends over the response as it arrives, across piece
// boundaries: a carriage return is ignored, a line feed counts, any other
// byte starts the count again. The body starts after the second line end
// in a row.
class HttpHeaderSkipper {
 public:
  // The body bytes of this piece; empty while the headers go on.
  std::string_view feed(std::string_view piece);
  bool inBody() const { return inBody_; }
  // True once more than kHeaderLimit bytes passed without the headers ending.
  bool tooLong() const { return !inBody_ && headerBytes_ > kHeaderLimit; }

 private:
  size_t headerBytes_ = 0;
  int lineEnds_ = 0;
  bool inBody_ = false;
};

// Collects at most `maximum` bytes of body: a piece is kept only when it is
// shorter than the room left (which starts at maximum + 1), else dropped
// whole.
class BoundedBody {
 public:
  explicit BoundedBody(int64_t maximum) : room_(maximum < 0 ? 1 : maximum + 1) {}
  void offer(std::string_view piece);
  const std::string& bytes() const { return bytes_; }

 private:
  int64_t room_;
  std::string bytes_;
};

}  // namespace vxl::net
