# Thin wrapper over CMake presets; see README.md.
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: all deps sprites configure build test bench release game play headless fuzz kill-test clean

all: build

deps:
	@scripts/install-deps

# The PNG sprites, from their SVG sources in art/sprites/.
sprites: deps
	@scripts/make-sprites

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

# Only the game itself, optimised (no benchmarks).
game: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target timberyard

# The game in its window, from the splash scene. The display is checked before anything is built.
play:
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make play: no display here (DISPLAY is not set), so the window can't open." >&2; \
	  echo "Play headless instead: make headless ARGS=\"--seconds 30\"" >&2; \
	  exit 1; \
	fi
	@$(MAKE) --no-print-directory game
	@build/release/app/timberyard $(ARGS)

headless: game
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
