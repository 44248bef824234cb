/*
 * Keeps the web service's host in one string shared by the whole process; addresses are built from
 * it at call time.
 */
#include "services/ConfigService.h"

namespace {
std::string& server() {
    static std::string s = ConfigService::DEFAULT_SERVER_ADDRESS;
    return s;
}
}  // namespace

std::string ConfigService::MAIN_URL() { return server() + "/php/api/"; }

void ConfigService::setServerAddress(const std::string& address) {
    // An empty address brings back the default.
    std::string a = address.empty() ? std::string(DEFAULT_SERVER_ADDRESS) : address;
    while (a.size() > 1 && a.back() == '/') a.pop_back();
    server() = a;
}

const std::string& ConfigService::serverAddress() { return server(); }
