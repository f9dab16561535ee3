// The fetch commands: one HTTP/1.0 GET each, read until the server closes.

#include "net/http_get.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <vxl/net.h>

#include "files/memory_files.h"
#include "net/http_reader.h"
#include "net/net_arguments.h"
#include "platform/file_system.h"
#include "platform/sockets.h"

namespace vxl {

namespace error = platform::socket_error;

namespace {

constexpr int32_t kDefaultTimeoutMs = 30000;
std::atomic<int32_t> httpTimeoutMs{kDefaultTimeoutMs};

// A file fetch reads in larger pieces than a text fetch: how the body is cut
// into pieces changes nothing in the file.
constexpr size_t kFilePieceSize = 64 * 1024;

// The time-out for one wait; the system's "for ever" when it is 0.
int waitLimit() {
  int32_t limit = httpTimeoutMs.load();
  return limit > 0 ? limit : -1;
}

// Runs one GET. Each piece of body goes to `sink`, which returns false to
// give up. True only when the server closed the connection after the
// transfer; a reset, a receive error, a time-out or a refusing sink is a
// failure. The network is started for the fetch and stopped again on every
// path.
bool runGet(const TextValue& server, const TextValue& path, double port, size_t pieceSize,
            const std::function<bool(std::string_view)>& sink) {
  if (!net::startNetwork()) return false;
  bool closedNormally = false;
  std::optional<net::SocketAddress> remote = net::resolveHttpServer(server.view(), port);
  int32_t slot = remote ? net::connectSlot(*remote, waitLimit()) : -1;
  if (slot >= 0) {
    std::string request = net::httpRequest(path.view(), server.view());
    int socket = net::usedSlot(slot)->socket;
    if (net::sendAll(slot, request.data(), static_cast<int64_t>(request.size()), nullptr, waitLimit()) > 0) {
      std::vector<char> buffer(pieceSize);
      net::HttpHeaderSkipper headers;
      for (;;) {
        platform::SocketWait wait = platform::waitForSocket(socket, false, waitLimit());
        if (wait == platform::SocketWait::timedOut) {
          net::setLastError(error::timedOut);
          break;
        }
        if (wait == platform::SocketWait::failed) {
          net::setLastErrorFromSystem();
          break;
        }
        int64_t received = platform::receiveBytes(socket, buffer.data(), buffer.size(), false);
        if (received == 0) {
          closedNormally = true;
          break;
        }
        if (received < 0) {
          int32_t failure = platform::lastSocketErrorNumber();
          if (failure == error::wouldBlock) continue;
          // A reset may have thrown away bytes the server sent: the body is
          // not known to be whole.
          net::setLastError(failure);
          break;
        }
        std::string_view body = headers.feed({buffer.data(), static_cast<size_t>(received)});
        if (headers.tooLong()) {
          net::setLastError(error::messageTooLong);
          break;
        }
        if (!body.empty() && !sink(body)) break;
      }
    }
    net::releaseSlot(slot);
  }
  net::stopNetwork();
  return closedNormally;
}

// A name in the target's folder that no other fetch uses at the same time.
std::string temporaryNameBeside(const std::string& target) {
  static std::atomic<uint32_t> counter{0};
  size_t cut = target.find_last_of('/');
  std::string folder = cut == std::string::npos ? std::string() : target.substr(0, cut + 1);
  std::string base = cut == std::string::npos ? target : target.substr(cut + 1);
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  return folder + "." + base + "." + std::to_string(stamp) + "-" + std::to_string(counter.fetch_add(1)) + ".part";
}

}  // namespace

namespace net {

std::optional<SocketAddress> resolveHttpServer(std::string_view server, double port) {
  int32_t number = 0;
  if (!portArgument(port, number)) return std::nullopt;
  return resolveHost(server, number == 0 ? 80 : number);
}

}  // namespace net

int32_t fetchToFile(const TextValue& server, const TextValue& path, double port, const TextValue& fileName) {
  if (isMemoryFileName(fileName.view())) return 0;
  std::string target = platform::hostPath(fileName.view());
  if (target.empty()) return 0;
  std::string temporary = temporaryNameBeside(target);
  platform::DiskFile file;
  if (!file.createNew(temporary)) return 0;

  bool fetched = runGet(server, path, port, kFilePieceSize, [&](std::string_view body) {
    return file.write(body.data(), static_cast<int64_t>(body.size())) == static_cast<int64_t>(body.size());
  });
  file.close();
  if (fetched && std::rename(temporary.c_str(), target.c_str()) == 0) return 1;
  platform::removeFile(temporary);
  return 0;
}

TextValue fetchToText(const TextValue& server, const TextValue& path, double port, double maximum) {
  net::BoundedBody body(std::max(integerArgument(maximum), 0));
  runGet(server, path, port, net::kTextPieceSize, [&](std::string_view piece) {
    body.offer(piece);
    return true;
  });
  // Ends at the first NUL of the body, like any text read from foreign bytes.
  return TextValue(body.bytes().c_str());
}

void setHttpTimeout(double milliseconds) { httpTimeoutMs.store(std::max(integerArgument(milliseconds), 0)); }

}  // namespace vxl
