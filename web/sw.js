// The service worker: the game plays offline after its first load. Each file comes from the
// network when it can (so a new build is picked up) and is kept; without a network the kept copy
// answers.
const CACHE = "quarterturn";
const SHELL = ["./", "index.html", "page.js", "page.css", "manifest.webmanifest", "quarterturn.js", "quarterturn.wasm",
               "quarterturn.data", "icons/quarterturn-256.png", "icons/quarterturn.svg"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(SHELL)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => { event.waitUntil(self.clients.claim()); });

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    fetch(request)
      .then((response) => {
        if (response.ok) {
          const copy = response.clone();
          caches.open(CACHE).then((c) => c.put(request, copy));
        }
        return response;
      })
      .catch(() => caches.match(request, {ignoreSearch: true}).then((hit) => hit || Response.error())));
});
