#pragma once

#include <string>

#include "server/http/HttpMessage.hpp"
#include "server/web/WebFiles.hpp"

namespace peelora::server {

// Serves the operator console's pages (index.html, its style sheet and script modules) under
// GET /console/<path>, and the chart library of Debian's libjs-chart.js under
// /console/chart.js/<path>; the JSON APIs under /console/api/ are routed elsewhere. Files are found
// as WebFiles finds them. Every answer, a 404 too, carries a Content-Security-Policy under which the
// pages load nothing but this server's files, run no inline script or style and cannot be framed.
class ConsolePages {
 public:
  static constexpr const char* CONTENT_SECURITY_POLICY =
      "default-src 'self'; object-src 'none'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";
  // Where Debian's libjs-chart.js puts the library.
  static constexpr const char* CHART_FOLDER = "/usr/share/javascript/chart.js";

  ConsolePages() = default;
  ConsolePages(const std::string& pagesFolder, const std::string& chartFolder);
  // The pages that come with the server (PREFIX/share/peelora-server/console, build/console in
  // the build tree) and the system's chart library.
  static ConsolePages installed();

  bool enabled() const { return pages_.enabled(); }
  bool chartsEnabled() const { return chart_.enabled(); }
  const std::string& folder() const { return folder_; }
  // path: the part after "/console/", still percent-encoded.
  HttpResponse serve(const std::string& encodedPath, const std::string& ifNoneMatch,
                     const std::string& acceptEncoding, bool head) const;

 private:
  std::string folder_;
  WebFiles pages_;
  WebFiles chart_;
};

}  // namespace peelora::server
