// SPDX-License-Identifier: MIT
// A host directory as the place the game starts in, and the DOS names of host files, over the
// drives and listings of the DOS file system.
#include <unistd.h>

#include <cstdlib>

#include "platform/dos_file_system.h"
#include "platform/host.h"

bool machine_start_in_host_directory() {
    char* working = getcwd(nullptr, 0);
    if (working == nullptr) return false;
    std::string folder = working;
    std::free(working);
    return machine_start_in_folder(folder);
}

std::string machine_dos_name(const std::string& folder, const std::string& host_name) {
    const dos_fs::directory_listing* listing = dos_fs::list_directory(folder);
    if (listing == nullptr) return {};
    const dos_fs::listing_entry* entry = listing->find_host(host_name);
    return entry != nullptr ? std::string(entry->dos) : std::string();
}
