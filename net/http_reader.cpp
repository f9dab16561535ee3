/*
 * Builds the GET request text and tracks the response across pieces. feed hides the header bytes
 * until the body starts, then passes every piece through. offer keeps whole body pieces while room
 * remains.
 */
#include "net/http_reader.h"

namespace vxl::net {

std::string httpRequest(std::string_view path, std::string_view server) {
  std::string request;
  request.reserve(path.size() + server.size() + 64);
  request += "GET ";
  request += path;
  request += " HTTP/1.0\r\nHost:";
  request += server;
  request += "\r\nAccept: */*\r\nUser-Agent: Vexlang\r\n\r\n";
  return request;
}

std::string_view HttpHeaderSkipper::feed(std::string_view piece) {
  if (inBody_) return piece;
  for (size_t i = 0; i < piece.size(); ++i) {
    char c = piece[i];
    if (c == '\r') continue;
    if (c != '\n') {
      lineEnds_ = 0;
      continue;
    }
    // Carriage returns are skipped, so "\r\n\r\n" and "\n\n" both end the headers.
    if (++lineEnds_ == 2) {
      inBody_ = true;
      headerBytes_ += i + 1;
      return piece.substr(i + 1);
    }
  }
  headerBytes_ += piece.size();
  return {};
}

void BoundedBody::offer(std::string_view piece) {
  // For example, with maximum 10 the room starts at 11. A 6-byte piece is kept (room 5), a 5-byte
  // piece is then dropped, and a later 4-byte piece is kept.
  if (static_cast<int64_t>(piece.size()) >= room_) return;
  bytes_.append(piece);
  room_ -= static_cast<int64_t>(piece.size());
}

}  // namespace vxl::net
