/*
 * Writes the two files that let a browser install the edition and read it offline: the app
 * manifest and a service worker that carries the list of files with their digests. The worker
 * fills its cache on install, drops the caches of other editions on activation and then answers
 * requests for listed files from the cache. It refuses a download whose digest differs from the
 * list, and one refusal fails the whole install, so writeServiceWorker must get the digests of the
 * files in their final state.
 */
#include "web_edition/html_offline.h"

#include <vector>

#include "common/edition_folder.h"
#include "web_edition/file_digest.h"
#include "web_edition/html_icons.h"
#include "web_edition/html_page.h"
#include "web_edition/html_release.h"
#include "web_edition/json_text.h"

namespace tarnwick {

namespace {

// The worker's own code; the list of files and digests stands before it.
const char* const ServiceWorkerScript = R"js(
"use strict";
// Every file of the edition, kept in a cache named after the whole list: a new edition (another
// list) gets a new cache, filled from the old one where a file's digest is the same.
const Cache = "tarnwick-edition-" + Edition;
const Scope = new URL("./", location).pathname;
const Record = "edition-digests.json";

async function digest(bytes) {
  const hash = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  return Array.from(hash, (b) => b.toString(16).padStart(2, "0")).join("");
}

// The file from the network, kept only when its bytes are the ones the edition states.
async function fetched(file) {
  const response = await fetch(file, { cache: "no-cache" });
  if (!response.ok) throw new Error(file + ": " + response.status);
  const bytes = await response.clone().arrayBuffer();
  if ((await digest(bytes)) !== Files[file]) throw new Error(file + ": not the edition's bytes");
  return response;
}

// The same file from an earlier edition's cache, when it had the same digest.
async function kept(file) {
  for (const name of await caches.keys()) {
    if (name === Cache || !name.startsWith("tarnwick-edition-")) continue;
    const old = await caches.open(name);
    const record = await old.match(Record);
    if (!record || (await record.json())[file] !== Files[file]) continue;
    const response = await old.match(file);
    if (response) return response;
  }
  return null;
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(Cache);
    await Promise.all(Object.keys(Files).map(async (file) => {
      await cache.put(file, (await kept(file)) || (await fetched(file)));
    }));
    await cache.put(Record, new Response(JSON.stringify(Files), { headers: { "Content-Type": "application/json" } }));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name !== Cache && name.startsWith("tarnwick-edition-")) await caches.delete(name);
    await self.clients.claim();
  })());
});

// A file of the edition comes from the cache (a page with its query, the folder as its index);
// anything else goes to the network as it would without the worker.
self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== location.origin || !url.pathname.startsWith(Scope)) return;
  const file = decodeURIComponent(url.pathname.slice(Scope.length)) || "index.html";
  if (!(file in Files)) return;
  event.respondWith(caches.open(Cache).then((cache) => cache.match(file)).then((r) => r || fetch(event.request)));
});
)js";

}  // namespace

bool writeAppManifest(const std::filesystem::path& folder, const std::string& description, std::string& error) {
  // The separator goes before each icon but the first, since JSON allows no comma after the last
  // element.
  std::string icons;
  for (const AppIcon& icon : AppIcons)
    icons += std::string(icons.empty() ? "" : ",\n") + "    {\"src\": " + jsonString(icon.file) + ", \"sizes\": \"" +
             std::to_string(icon.size) + "x" + std::to_string(icon.size) + "\", \"type\": \"image/png\"}";
  // start_url and scope are relative and resolve against the manifest's own address, so the
  // edition can be served from any path.
  const std::string text = "{\n  \"name\": " + jsonString(MagazineName) +
                           ",\n  \"short_name\": " + jsonString(MagazineTitle) +
                           ",\n  \"description\": " + jsonString(description) +
                           ",\n  \"lang\": \"en\",\n  \"start_url\": \"index.html\",\n  \"scope\": \"./\",\n"
                           "  \"display\": \"standalone\",\n  \"background_color\": " +
                           jsonString(PageColour) + ",\n  \"theme_color\": " + jsonString(ThemeColour) +
                           ",\n  \"icons\": [\n" + icons + "\n  ]\n}\n";
  return writeTextFile(folder / AppManifestFile, text, error);
}

// Builds two forms of the same list: `list` becomes the script's Files object, `all` is hashed to
// name the edition. The list can't hold the worker's own digest, because the worker's text is made
// from it.
bool writeServiceWorker(const std::filesystem::path& folder, const std::vector<EditionFile>& files,
                        std::string& error) {
  std::string list, all;
  for (const EditionFile& f : files) {
    list += "  " + jsonString(f.file) + ": \"" + f.digest + "\",\n";
    all += f.digest + "  " + f.file + "\n";
  }
  // The first 16 hexadecimal digits, 64 bits of the digest, name the cache. A changed byte in one
  // listed file changes its digest and so this name, and so does a renamed, added or reordered
  // file; the same list gives the same name again.
  const std::string edition = sha256Hex({reinterpret_cast<const uint8_t*>(all.data()), all.size()}).substr(0, 16);
  // Edition and Files have to stand before the script, which reads Edition as soon as it runs to
  // form its cache name; a const used ahead of its declaration throws.
  const std::string text = "// The web edition kept for reading offline (see " + std::string(ReleaseFile) +
                           " for what each file is).\nconst Edition = \"" + edition + "\";\nconst Files = {\n" + list +
                           "};\n" + ServiceWorkerScript;
  return writeTextFile(folder / ServiceWorkerFile, text, error);
}

}  // namespace tarnwick
