#pragma once
// Which addresses a transfer may reach, and how an address is written to the log.
#include <string>

namespace engine::net {

// http and https only; plain http only to a loopback host (the local development service), https
// everywhere else. Checked before every transfer and again on every redirect. On refusal, *why
// gets a reason that never repeats the address (addresses may carry credentials).
bool addressAllowed(const std::string& url, std::string* why = nullptr);

// "localhost", 127.x.x.x or [::1].
bool isLoopbackHost(const std::string& host);
// Whether the address's host is a loopback host.
bool isLoopbackAddress(const std::string& url);

// The address without its query string, fragment or user name and password: pre-signed download
// addresses carry credentials in the query.
std::string urlForLog(const std::string& url);

// The log line of a failed download: "Error: " + error text + "@" + the address for the log.
std::string downloadErrorLine(const std::string& errorText, const std::string& url);

}  // namespace engine::net
