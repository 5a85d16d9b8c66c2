# The two commands of the README: `make run` and `make test`.
# Both install what is missing, configure and build first.

SHELL := /bin/bash
export CCACHE_BASEDIR ?= $(abspath $(CURDIR)/..)
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
XVFB = xvfb-run -a -s "-screen 0 1440x900x24"

.PHONY: all deps configure build run test install package bench san-build asan tsan fuzz fuzz-build fuzz-check clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	@$(call timed,build,cmake --build $(BUILD) -j $(JOBS))

run: build
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
		$(BUILD)/bin/hoardex; \
	else \
		echo "No display found: running Hoardex under xvfb-run (nothing will be visible)."; \
		$(XVFB) $(BUILD)/bin/hoardex; \
	fi

# Web-engine tests drive real input on Xvfb; a test executable that fails is
# run once more, so a lost event on a busy machine does not fail the run.
# Then one clang build with the sanitizers and the fuzzer's coverage hooks
# runs the database tests under AddressSanitizer and UndefinedBehaviorSanitizer
# (cut and damaged files) and replays a fixed set of mutated seed files through
# every fuzz target. The benchmarks are built, not run, so they keep compiling.
# Each phase prints its wall time.
test: build
	@$(call timed,benchmarks built,cmake --build $(BUILD) -j $(JOBS) --target hx_bench)
	@set -o pipefail; start=$$(date +%s); \
		$(XVFB) ctest --test-dir $(BUILD) --output-on-failure --repeat until-pass:2 -j $(JOBS) 2>&1 | tee $(BUILD)/ctest.log \
		&& echo "== phase: tests $$(( $$(date +%s) - start )) s"
	@$(MAKE) --no-print-directory asan
	@$(MAKE) --no-print-directory fuzz-check

# Installs the program, its data and desktop files under PREFIX (DESTDIR is
# honoured, as by any make install).
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, in $(PKG_BUILD)/package/, built as Debian builds
# packages: the release preset with the compiler and linker flags
# dpkg-buildflags gives (-O2, fortified functions, stack protector, full
# relro, PIE), without the tests.
PKG_BUILD = build-release
PKG_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
package: deps
	cmake --preset release -DHX_TESTS=OFF -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
		-DCMAKE_CXX_FLAGS="$$($(PKG_FLAGS) CPPFLAGS) $$($(PKG_FLAGS) CXXFLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$$($(PKG_FLAGS) LDFLAGS)"
	@$(call timed,package build,cmake --build $(PKG_BUILD) -j $(JOBS))
	cd $(PKG_BUILD) && cpack -G DEB -B package

# $(call timed,<phase>,<command>): runs the command and prints its wall time.
timed = start=$$(date +%s); $(2) && echo "== phase: $(1) $$(( $$(date +%s) - start )) s"

# Qt's platform plugins keep objects until exit, so leaks are not reported
# by the build's own tools or the tests; the fuzz run checks them with its
# suppressions.
ASAN_ENV = ASAN_OPTIONS=detect_leaks=0:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# The sanitizer build: clang, AddressSanitizer and UndefinedBehaviorSanitizer
# on every library, the fuzzer's coverage hooks, the fuzz targets and the
# sanitized tests, all in build-san/.
SAN = build-san
SAN_TARGETS = test_database test_reports test_sync hx_fuzz_targets
san-build: deps
	@[ -f $(SAN)/build.ninja ] || cmake -S . -B $(SAN) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DHX_FUZZ=ON
	@$(call timed,sanitizer build,$(ASAN_ENV) cmake --build $(SAN) -j $(JOBS) --target $(SAN_TARGETS))

# Under the sanitizers run the database tests and the readers' tests of
# report files, CSV and sync packages.
SAN_RUN = $(ASAN_ENV) QT_QPA_PLATFORM=offscreen HX_RESOURCES_DIR=$(CURDIR)/$(SAN)/Resources/hxdata/
SAN_REPORT_CLASSES = TestReportFile TestCsvReader TestCsvRoundTrip
SAN_SYNC_CLASSES = TestSyncPackage TestDropboxJson
asan: san-build
	@$(call timed,sanitized tests,$(SAN_RUN) $(SAN)/bin/test_database \
		&& for c in $(SAN_REPORT_CLASSES); do $(SAN_RUN) $(SAN)/bin/test_reports $$c || exit 1; done \
		&& for c in $(SAN_SYNC_CLASSES); do $(SAN_RUN) $(SAN)/bin/test_sync $$c || exit 1; done)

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
# build-san/corpus/<name>. The test step replays a fixed seed for a fixed
# number of inputs on the seed files alone, so every run checks the same cases.
FUZZ_SECONDS ?= 60
FUZZ_RUNS ?= 20000
# Targets whose single input costs milliseconds replay fewer inputs: the
# header preview decodes each input's database icon, the XML reader runs its
# step script on every element.
FUZZ_SLOW = preview xml
FUZZ_SLOW_RUNS ?= 4000
# One input over its time or memory budget is a finding: a damaged file must
# be refused quickly and in bounded memory (the sanitizers' own memory
# included in the figure).
FUZZ_TIMEOUT ?= 20
FUZZ_RSS_MB ?= 2048
FUZZ_ENV = LSAN_OPTIONS=suppressions=$(CURDIR)/tests/fuzz/lsan.supp UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
fuzz-build: san-build

fuzz: fuzz-build
	@for f in $(SAN)/bin/fuzz_*; do \
		[ -x "$$f" ] || continue; \
		name=$${f##*/fuzz_}; \
		echo "== fuzz_$$name ($(FUZZ_SECONDS) s)"; \
		$(FUZZ_ENV) $$f -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=$(SAN)/ \
			$(SAN)/corpus/$$name $(SAN)/seeds/$$name || exit 1; \
	done

# The replay runs JOBS targets side by side. Targets not yet replayed clean
# can be left out of it (FUZZ_CHECK_SKIP="name ..."); `make fuzz` explores
# them all.
FUZZ_CHECK_SKIP ?=
fuzz-check: fuzz-build
	@start=$$(date +%s); $(FUZZ_ENV) SAN=$(SAN) JOBS=$(JOBS) FUZZ_RUNS=$(FUZZ_RUNS) FUZZ_SLOW="$(FUZZ_SLOW)" \
		FUZZ_SLOW_RUNS=$(FUZZ_SLOW_RUNS) FUZZ_CHECK_SKIP="$(FUZZ_CHECK_SKIP)" FUZZ_TIMEOUT=$(FUZZ_TIMEOUT) \
		FUZZ_RSS_MB=$(FUZZ_RSS_MB) scripts/fuzz-check.sh \
		&& echo "== phase: fuzz replay $$(( $$(date +%s) - start )) s"

clean:
	rm -rf $(BUILD)
