// Runs the sample portal (tools/sample_portal/server.py) for one test or fixture.
//
//   kel::TempDir pages;                      // or a folder under KELMORA_FIXTURE_DIR
//   kel::WriteFile(pages.File("a/index.html"), "<html>...</html>");
//   kel::SamplePortal portal(pages.Path());  // starts it; throws if it does not come up
//   kel::DownloadOptions options{.CaFile = portal.CaFile()};
//   kel::DownloadToFile(portal.Url("/a/"), page, options);
//   portal.SetFault("/a/", "close-mid-body");
//   portal.Requests();                       // what was fetched, in order
//
// Pages are served from the root folder by path (see tools/sample_portal/README.md
// for the mapping, routes.tsv for queries, the @@BASE@@ placeholders and the fault
// modes). The server runs on 127.0.0.1 with the throwaway CA made at build time,
// keeps its logs in its own temporary state folder and is stopped when the object
// is destroyed.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace kel {

// How the TLS layer names the expired certificate of --bad-certificates:
// OpenSSL's words, or Windows'.
#ifdef _WIN32
inline constexpr const char* ExpiredCertificateWords = "NOT_TIME_VALID";
#else
inline constexpr const char* ExpiredCertificateWords = "expired";
#endif

class SamplePortal {
public:
    struct Request {
        std::string Method;
        std::string Target;  // path and query as sent
        std::string UserAgent;
        int Connection = 0;  // the connection it came on, numbered from 1 in order of opening
    };

    // `options` go to the server as they stand ("--latency-ms", "20", "--bad-certificates", ...).
    explicit SamplePortal(std::string root, std::vector<std::string> options = {});
    ~SamplePortal();
    SamplePortal(const SamplePortal&) = delete;
    SamplePortal& operator=(const SamplePortal&) = delete;

    const std::string& Base() const { return base_; }  // "https://127.0.0.1:PORT"
    std::string HttpBase() const;                      // "http://127.0.0.1:PORT" (same port)
    std::string Url(const std::string& target) const { return base_ + target; }
    int Port() const { return port_; }
    const std::string& CaFile() const { return caFile_; }  // the throwaway CA (PEM)
    // The same site behind a certificate that expired, and one made for another host.
    const std::string& ExpiredBase() const { return expiredBase_; }
    const std::string& WrongHostBase() const { return wrongHostBase_; }
    const std::string& Root() const { return root_; }

    // Sets the fault mode for a path ("/a/", all queries) or a "path?query";
    // an empty mode clears it. Takes effect from the next request.
    void SetFault(const std::string& target, const std::string& mode);
    void ClearFaults();
    // Serves the pages of `folder` instead of the root from the next request
    // on, at the same address (a site that changed between two runs); an empty
    // folder serves the root again.
    void SetSite(const std::string& folder);

    // Every request received so far, in order.
    std::vector<Request> Requests() const;
    // How many connections the listeners with the bad certificates took so far.
    int BadCertificateConnections() const;
    // How many requests a "maintenance" mode answered so far.
    int MaintenanceAnswers() const;

    // A port on 127.0.0.1 where nothing listens (for "connection refused").
    static int ClosedPort();

private:
    void WriteFaults() const;
    void Stop();

    std::string root_;
    TempDir state_;
    int pid_ = -1;  // the server process, as portal_process numbers it
    int port_ = 0;
    std::string base_;
    std::string caFile_;
    std::string expiredBase_;
    std::string wrongHostBase_;
    std::string requestsLog_;
    std::map<std::string, std::string> faults_;
};

// Writes `content` to `path`, creating its folders; throws on failure.
void WriteFile(const std::string& path, const std::string& content);

// The whole content of `path`, or nothing when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path);

}  // namespace kel
