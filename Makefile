# Thin wrapper over CMake presets; see README.md.
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: all deps configure build test bench release play headless fuzz kill-test clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset dev >/dev/null

build: configure
	@cmake --build --preset dev -j $(JOBS)

test: build
	@cd build/dev && ctest --output-on-failure -j $(JOBS)

release: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

bench: release
	@for b in build/release/bench/bench_*; do echo "== $$b"; $$b $(ARGS) || exit 1; done

# The game in its window, from the splash scene. Without a display it says how to play headless.
play: release
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make play: no display here (DISPLAY is not set), so the window can't open."; \
	  echo "Play headless instead:"; \
	  echo "  build/release/app/timberyard --headless --seconds 30"; \
	else \
	  build/release/app/timberyard $(ARGS); \
	fi

headless: release
	@build/release/app/timberyard --headless $(ARGS)

# The fuzz targets (clang, libFuzzer), each for FUZZ_SECONDS after replaying fuzz/repro/.
FUZZ_SECONDS ?= 300
fuzz: deps
	@JOBS=$(JOBS) scripts/fuzz $(FUZZ_SECONDS)

# SIGKILL a saving headless run KILLS times; every next start must find the latest good save.
KILLS ?= 300
kill-test: build
	@scripts/kill-test $(KILLS)

clean:
	@rm -rf build
