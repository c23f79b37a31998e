#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "QNFTlib/http/QNThttpLogMask.h"
#include "QNFTlib/http/QNThttpRequest.h"
#include "QNFTlib/net/QNTsockAddr.h"

namespace {

std::string masked(const std::string& request, size_t block) {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* file = open_memstream(&text, &size);
  QNThttpLogMask mask;
  for (size_t at = 0; at < request.size(); at += block)
    mask.write(file, request.data() + at, static_cast<int>(std::min(block, request.size() - at)));
  std::fclose(file);
  std::string out(text, size);
  std::free(text);
  return out;
}

// Every shape of field the parser takes as credentials is masked in the log.
TEST(HttpLogMask, MasksEveryFieldTheParserTakes) {
  const std::string secret = "YWRtaW46czNjcmV0";  // admin:s3cret
  const std::string fields[] = {
      "\r\nAuthorization: Basic " + secret,
      "\rAuthorization: Basic " + secret,        // a bare CR ends the line before
      "\r\n  \tAuthorization: Basic " + secret,  // blanks before the name
      "\r\n\n\nAuthorization:Basic " + secret,   // line feeds before the name
      "\r\nAUTHORIZATION: Basic " + secret,      // masked whatever the case
  };
  for (const std::string& field : fields) {
    SCOPED_TRACE(field);
    const std::string request =
        "GET / HTTP/1.0" + field + "\r\nHost: u\r\n\r\nbody Authorization: stays";
    if (field.find("AUTHORIZATION") == std::string::npos) {
      const std::string header = request.substr(0, request.find("\r\n\r\n") + 4);
      QNThttpRequest parsed(nullptr, QNTsockAddr());
      ASSERT_EQ(parsed.appendData(header.data(), static_cast<int>(header.size())), 1);
      EXPECT_TRUE(parsed.parseAuthorization());
    }
    for (size_t block : {1u, 7u, 4096u}) {
      const std::string logged = masked(request, block);
      EXPECT_EQ(logged.size(), request.size());
      EXPECT_EQ(logged.find(secret.substr(0, 4)), std::string::npos) << logged;
      EXPECT_NE(logged.find("Host: u\r\n\r\nbody Authorization: stays"), std::string::npos);
    }
  }
}

}  // namespace
