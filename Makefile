# The two commands that matter: `make play` and `make test`. Each installs what is missing,
# configures, builds, and then plays or tests.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD_RELEASE ?= build/release
BUILD_TEST ?= build/test
CMAKE_FLAGS ?=

.PHONY: play test deps build bench clean

deps:
	@scripts/install-deps

play: deps
	@cmake -S . -B $(BUILD_RELEASE) -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_RELEASE) -j $(JOBS) --target quarterturn
	$(BUILD_RELEASE)/quarterturn $(ARGS)

build: deps
	@cmake -S . -B $(BUILD_TEST) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_TEST) -j $(JOBS)

test: build
	@cd $(BUILD_TEST) && ctest --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCH=ON >/dev/null
	@cmake --build build/bench -j $(JOBS) --target quarterturn_bench
	build/bench/quarterturn_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

clean:
	rm -rf build
