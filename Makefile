# The two commands of the README: `make run` and `make test`.
# Both install what is missing, configure and build first.

SHELL := /bin/bash
export CCACHE_BASEDIR ?= $(abspath $(CURDIR)/..)
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
XVFB = xvfb-run -a -s "-screen 0 1440x900x24"

.PHONY: all deps configure build run test bench asan tsan fuzz fuzz-build fuzz-check clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
		$(BUILD)/bin/hoardex; \
	else \
		echo "No display found: running Hoardex under xvfb-run (nothing will be visible)."; \
		$(XVFB) $(BUILD)/bin/hoardex; \
	fi

# Web-engine tests drive real input on Xvfb; a test executable that fails is
# run once more, so a lost event on a busy machine does not fail the run.
# Then the database tests run again under AddressSanitizer (cut and damaged
# files), and the database reader's fuzz target replays a fixed set of
# mutated seed files. The benchmarks are built, not run, so they keep
# compiling.
test: build
	cmake --build $(BUILD) -j $(JOBS) --target hx_bench
	@set -o pipefail; $(XVFB) ctest --test-dir $(BUILD) --output-on-failure --repeat until-pass:2 -j $(JOBS) 2>&1 | tee $(BUILD)/ctest.log
	@$(MAKE) --no-print-directory asan
	@$(MAKE) --no-print-directory fuzz-check

# Qt's platform plugins keep objects until exit, so leaks are not reported
# here; the fuzz run checks them with its suppressions.
ASAN_ENV = ASAN_OPTIONS=detect_leaks=0:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
asan: deps
	cmake -S . -B build-asan -G Ninja -DHX_ASAN=ON
	$(ASAN_ENV) cmake --build build-asan -j $(JOBS) --target test_database
	$(ASAN_ENV) QT_QPA_PLATFORM=offscreen HX_RESOURCES_DIR=$(CURDIR)/build-asan/Resources/hxdata/ build-asan/bin/test_database

# The category manager's parallel passes under ThreadSanitizer (not part of
# `make test`).
TSAN_ENV = TSAN_OPTIONS=halt_on_error=1
tsan: deps
	cmake -S . -B build-tsan -G Ninja -DHX_TSAN=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build build-tsan -j $(JOBS) --target test_structure
	$(TSAN_ENV) QT_QPA_PLATFORM=offscreen HX_RESOURCES_DIR=$(CURDIR)/build-tsan/Resources/hxdata/ build-tsan/bin/test_structure TestCatManagerDlg

# Some benchmarks build the main window, whose web views need a display.
bench: build
	cmake --build $(BUILD) -j $(JOBS) --target hx_bench
	QT_QPA_PLATFORM=xcb QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu QTWEBENGINE_DISABLE_SANDBOX=1 \
		$(XVFB) $(BUILD)/bin/hx_bench

# `make fuzz` explores for FUZZ_SECONDS per target and keeps what it finds in
# build-fuzz/corpus/<name>. The test step replays a fixed seed for a fixed
# number of inputs on the seed files alone, so every run checks the same cases.
FUZZ_SECONDS ?= 60
FUZZ_RUNS ?= 20000
FUZZ_ENV = LSAN_OPTIONS=suppressions=$(CURDIR)/tests/fuzz/lsan.supp
fuzz-build: deps
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DHX_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target hx_fuzz_targets

fuzz: fuzz-build
	@for f in build-fuzz/bin/fuzz_*; do \
		[ -x "$$f" ] || continue; \
		name=$${f##*/fuzz_}; \
		echo "== fuzz_$$name ($(FUZZ_SECONDS) s)"; \
		$(FUZZ_ENV) $$f -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=build-fuzz/ \
			build-fuzz/corpus/$$name build-fuzz/seeds/$$name || exit 1; \
	done

# Targets not yet replayed clean under clang can be left out of the test step
# (FUZZ_CHECK_SKIP="name ..."); `make fuzz` explores them all.
FUZZ_CHECK_SKIP ?=
fuzz-check: fuzz-build
	@for f in build-fuzz/bin/fuzz_*; do \
		[ -x "$$f" ] || continue; \
		name=$${f##*/fuzz_}; \
		case " $(FUZZ_CHECK_SKIP) " in *" $$name "*) echo "== fuzz_$$name skipped"; continue;; esac; \
		echo "== fuzz_$$name ($(FUZZ_RUNS) inputs, fixed seed)"; \
		rm -rf build-fuzz/check/$$name && mkdir -p build-fuzz/check/$$name; \
		$(FUZZ_ENV) $$f -seed=1 -runs=$(FUZZ_RUNS) -artifact_prefix=build-fuzz/ \
			build-fuzz/check/$$name build-fuzz/seeds/$$name || exit 1; \
	done

clean:
	rm -rf $(BUILD)
