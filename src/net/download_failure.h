// Why a page could not be read, in the terms the harvest and the user need.
#pragma once

#include <string>

namespace kel {

enum class DownloadFailure {
    None,              // the whole page arrived with a status below 400
    NoResponse,        // name not resolved, connection reset or dropped, body cut short
    Refused,           // the connection was refused
    Timeout,           // no answer in time, or a transfer that stalled or dripped
    Certificate,       // the site's TLS certificate could not be verified
    RefusedRedirect,   // a redirect to plain http from https, or to another scheme
    TooManyRedirects,  // a redirect loop
    ForeignRedirect,   // a redirect off the portal's sites: never requested
    HttpStatus,        // the server answered with a status of 400 or above
    TooLarge,          // the body is larger than a page may be
    PageFile,          // the page file could not be written (a local fault)
    Stopped,           // the stop request ended the transfer
};

// Whether trying again later may succeed: no response at all, or a status that
// says the server is busy or failed for a moment.
bool IsTransient(DownloadFailure failure, long httpStatus);

// Whether the portal gave no answer at all (as opposed to an answer we refused).
bool IsNoResponse(DownloadFailure failure);

// Plain Japanese (UTF-8) for the problem, for messages and reports. `host` and
// `reason` complete a certificate failure, `reason` (the target) a foreign
// redirect; `httpStatus` an HTTP status one.
std::string FailureText(DownloadFailure failure, long httpStatus, const std::string& host = {},
                        const std::string& reason = {});

}  // namespace kel
