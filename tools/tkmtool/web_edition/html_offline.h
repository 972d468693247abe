#pragma once
// The web edition published on a server: manifest.webmanifest (so that a phone or a desktop
// browser can install it as an app, with the desktop icon) and service-worker.js, which keeps
// every file of the edition for reading offline once a first visit has installed it. The worker
// names each file with its SHA-256 digest: a new edition brings a new worker, which fetches only
// the files whose digests changed and checks every file it keeps against its digest. From file://
// neither is asked for (edition.js registers the worker only over http and https).
#include <filesystem>
#include <string>
#include <vector>

#include "web_edition/html_release.h"

namespace tarnwick {

constexpr const char* AppManifestFile = "manifest.webmanifest";
constexpr const char* ServiceWorkerFile = "service-worker.js";

bool writeAppManifest(const std::filesystem::path& folder, const std::string& description, std::string& error);
// Written last: it lists every other file of the folder, `files` (as writeRelease gives them).
bool writeServiceWorker(const std::filesystem::path& folder, const std::vector<EditionFile>& files,
                        std::string& error);

}  // namespace tarnwick
