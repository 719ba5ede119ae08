# The two commands that matter: `make play` and `make test`. Each installs what is missing,
# configures, builds, and then plays or tests. `make ci` is what CI runs: the tests (warnings
# as errors), the soak run, the tests again in the checking build (clang, AddressSanitizer, UndefinedBehaviorSanitizer, assertions
# on; any sanitizer report stops the program that makes it), and a short run of every fuzz target.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
WEB_DEPS_JOBS ?= $(JOBS)
BUILD_RELEASE ?= build/release
BUILD_TEST ?= build/test
BUILD_SANITIZE ?= build/sanitize
BUILD_BENCH ?= build/bench
BUILD_WEB ?= build/web-build
WEB_OUT ?= build/web
WEB_PORT ?= 8000
CMAKE_FLAGS ?=
# ON makes every compiler warning of our own code an error in the test build; CI turns it on.
QT_WERROR ?= OFF
FUZZ_SECONDS ?= 20
SOAK_SECONDS ?= 3600
SOAK_SEED ?= 1

.PHONY: play test test-soak deps build build-sanitize check-sanitize fuzz soak ci bench level-report web serve-web web-test clean

deps:
	@scripts/install-deps

play: deps
	@cmake -S . -B $(BUILD_RELEASE) -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_RELEASE) -j $(JOBS) --target quarterturn
	$(BUILD_RELEASE)/quarterturn $(ARGS)

build: deps
	@cmake -S . -B $(BUILD_TEST) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQT_WERROR=$(QT_WERROR) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_TEST) -j $(JOBS)

# Every test but the soak run (label "soak"), which CI runs as a step of its own: test-soak.
test: build
	@cd $(BUILD_TEST) && ctest --output-on-failure -j $(JOBS) -LE soak

test-soak: build
	@cd $(BUILD_TEST) && ctest --output-on-failure -L soak

build-sanitize:
	@scripts/install-deps check
	@cmake -S . -B $(BUILD_SANITIZE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQT_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_SANITIZE) -j $(JOBS)

check-sanitize: build-sanitize
	@cd $(BUILD_SANITIZE) && ctest --output-on-failure -j $(JOBS)

fuzz: build-sanitize
	@fuzz/run $(BUILD_SANITIZE) $(FUZZ_SECONDS)

soak: build
	$(BUILD_TEST)/soak --seconds $(SOAK_SECONDS) --seed $(SOAK_SEED) --content content --data-dir $(BUILD_TEST)/soak-data

ci: QT_WERROR = ON
ci: test test-soak check-sanitize fuzz web-test

bench:
	@scripts/install-deps bench
	@cmake -S . -B $(BUILD_BENCH) -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD_BENCH) -j $(JOBS) --target quarterturn_bench quarterturn
	bench/report $(BUILD_BENCH) docs/performance.md

# The level-quality report: every level measured in its own process (JOBS at once; each level's
# figures are seeded by its number, so the job count changes nothing), then joined into
# docs/level-report.md and the data file the CI check reads. LEVEL_SEARCH_RUNS and
# LEVEL_RANDOM_RUNS bound the solution search and the random play of each level. LEVELS="5 17"
# measures only those levels again and keeps the other rows of the last run.
LEVEL_SEARCH_RUNS ?= 600
LEVEL_RANDOM_RUNS ?= 60
LEVELS ?= $(shell seq 1 90)
level-report: build
	@mkdir -p $(BUILD_TEST)/level-report
	@echo $(LEVELS) | tr ' ' '\n' | xargs -P $(JOBS) -I{} sh -c '$(BUILD_TEST)/level_report measure {} $(LEVEL_SEARCH_RUNS) $(LEVEL_RANDOM_RUNS) tools/level_elements.txt > $(BUILD_TEST)/level-report/{}.json'
	$(BUILD_TEST)/level_report table docs/level-report.md tools/level_report.json $(BUILD_TEST)/level-report/*.json

# The browser build: the libraries built with emscripten from Debian's source packages (cached
# outside the checkout by scripts/build-web-deps), then the program, its page and content in
# $(WEB_OUT), ready for any static file server.
web:
	@scripts/install-deps web
	@prefix="$$(JOBS=$(WEB_DEPS_JOBS) scripts/build-web-deps | tail -n 1)" && \
	  NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(BUILD_WEB) -DCMAKE_BUILD_TYPE=Release -DQT_WEB_DEPS="$$prefix" \
	    -DQT_WEB_OUT="$(abspath $(WEB_OUT))" $(CMAKE_FLAGS) >/dev/null && \
	  NODE_PATH=/usr/share/nodejs cmake --build $(BUILD_WEB) -j $(JOBS) --target quarterturn
	@echo "web: $(WEB_OUT) is ready (make serve-web serves it on http://127.0.0.1:$(WEB_PORT)/)"

# Serves the browser build on this machine only, for local play.
serve-web: web
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_OUT)

# The browser test: headless Chromium, driven by puppeteer-core, plays the browser build.
web-test: web
	@node tests/web/browser_test.mjs $(WEB_OUT)

clean:
	rm -rf build
