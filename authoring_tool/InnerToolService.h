#pragma once
// The content tool's service: work-folder housekeeping (and, later, the tool's own server calls).
#include <string>

#include "services/Singleton.h"

class InnerToolService : public Singleton<InnerToolService> {
public:
    // Removes a folder and everything in it, depth first: the files directly inside are made
    // writable and deleted, then each sub-folder the same way, then the folder itself. Read-only
    // entries go too: each folder is first given owner read, write and execute permission, since on
    // Linux removing an entry depends on its folder's permission. A folder that does not exist is an
    // error (logged); callers test for it first. Symbolic links are removed, never followed.
    void deleteFolder(const std::string& target_dir);
};
