# SPDX-License-Identifier: MIT
# Set-up, build and test entry points over CMake. The README documents two
# of them: `make run` builds and starts kessolo, `make test` builds and runs
# every test. Both install the Debian packages they need first: `make run`,
# `make build` and `make deb` the run set of scripts/install-deps (compiler,
# CMake, the libraries the programs link), every test run the test set.
#
# `make test` is a list of test runs, each a target of its own that also
# works alone (`make test-asan`). It compiles every build tree first, side
# by side, then runs the test runs, RUNS_AT_ONCE of them at a time (one at
# a time, in the order listed, on a small machine); a new kind of run is a
# new target appended to TEST_RUNS, and its build to TEST_BUILDS. Inside a
# run CTest runs many tests at once: most end-to-end tests wait on the
# clock, not on a core (scripts/run-ctest, tests/e2e/CMakeLists.txt).

SHELL := /bin/bash
.SHELLFLAGS := -euo pipefail -c
.DEFAULT_GOAL := build

JOBS := $(shell nproc)
comma := ,

BUILD_DIR := build
ASAN_DIR := build-asan
TSAN_DIR := build-tsan
DEB_DIR := build-deb
CLASSIC_SDL_DIR := $(BUILD_DIR)/classic-sdl
BUILD_TYPE := RelWithDebInfo

# The binary, in a build directory, whose libSDL-1.2.so.0 is resolved to
# tell which SDL 1.2 implementation a run loads: the program, which links
# SDL in every build (a test binary may not need it and then omits it).
SDL_PROBE := kessolo

# How the tests share the machine (scripts/run-ctest). A unit or
# integration test keeps a core busy; an end-to-end test mostly waits on
# the clock and takes one of the SLOTS_PER_CORE slots of a core, a busy one
# all of a core's slots (CTest's PROCESSORS, from KESSOLO_TEST_SLOTS_PER_CORE
# in tests/e2e/CMakeLists.txt). Below eight cores the test runs go one at a
# time, eight end-to-end tests a core (at four, two cores sat mostly idle;
# docs/benchmarks.md); from eight on, one run per four cores goes at once,
# and the runs share the cores' slots, four a core.
SLOTS_PER_CORE := $(shell echo $$(( $(JOBS) >= 8 ? 4 : 8 )))
RUNS_AT_ONCE := $(shell echo $$(( $(JOBS) >= 8 ? $(JOBS) / 4 : 1 )))
CTEST_SLOTS := $(shell echo $$(( ($(JOBS) + $(RUNS_AT_ONCE) - 1) / $(RUNS_AT_ONCE) * $(SLOTS_PER_CORE) )))

# A test labelled `alone` must have the machine to itself: each run starts
# it after its other tests, holding RUN_LOCK (a flock on the checkout's top
# directory) exclusively. The other tests, the fuzzers and the package
# check hold it shared.
RUN_LOCK := $(CURDIR)
BESIDE := flock --close --shared $(RUN_LOCK)
# Every test run follows `scripts/install-deps test`, so a tool that a test
# needs and that step installs is there: KESSOLO_REQUIRE_TOOLS=1 makes one
# that is missing a failure that names it (a ctest run by hand skips such a
# test and says what is missing).
RUN_CTEST := env KESSOLO_REQUIRE_TOOLS=1 scripts/run-ctest --jobs $(JOBS) --slots $(CTEST_SLOTS) --lock $(RUN_LOCK)

# Any sanitizer report fails the run. Leaks proven to lie inside SDL or the
# X libraries are listed, each with its reason, in LSAN_SUPPRESSIONS when
# that file exists.
LSAN_SUPPRESSIONS := tests/lsan.supp
ASAN_OPTIONS := halt_on_error=1:detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=1
UBSAN_OPTIONS := halt_on_error=1:print_stacktrace=1
LSAN_OPTIONS := print_suppressions=0$(if $(wildcard $(LSAN_SUPPRESSIONS)),:suppressions=$(CURDIR)/$(LSAN_SUPPRESSIONS))

TEST_RUNS := test-lint test-compat test-classic test-asan test-fuzz test-tsan test-package
TEST_BUILDS := build-tests build-asan build-tsan build-fuzz deb
BUILD_DIRS := $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR) build-fuzz $(DEB_DIR)

# cmake --build starts its own make with -j; keep this make's job server
# and flags out of it.
CMAKE_BUILD := env -u MAKEFLAGS -u MFLAGS cmake --build

# Every configure below names each of the project's options. CMake keeps
# options in the build directory's cache, so an option a target left out
# would be whatever the previous target there chose (after `make test`,
# `make build` would otherwise compile with -Werror). TESTS and BENCHMARKS
# are ON, OFF or AUTO (built when their packages are installed).
# $(call configure,DIR,BUILD_TYPE,WERROR,SANITIZE,TESTS,BENCHMARKS)
configure = cmake -S . -B $(1) -DCMAKE_BUILD_TYPE=$(2) -DKESSOLO_WERROR=$(3) \
	  -DKESSOLO_SANITIZE=$(4) -DKESSOLO_TESTS=$(5) -DKESSOLO_BENCHMARKS=$(6) -DKESSOLO_FUZZ=OFF \
	  -DKESSOLO_TEST_SLOTS_PER_CORE=$(SLOTS_PER_CORE)

.PHONY: deps deps-run deps-test build run test test-spdx $(TEST_BUILDS) $(TEST_RUNS) clean

# What building and running needs, and what the test runs need on top.
deps-run:
	scripts/install-deps run

deps-test:
	scripts/install-deps test

deps: deps-test

# The programs, with the warnings the compiler gives, not as errors, and
# the tests and benchmarks when their packages are installed (after `make
# test`, or `scripts/install-deps test`): this target installs only the
# run set, and CMake says what it leaves out.
build: deps-run
	$(call configure,$(BUILD_DIR),$(BUILD_TYPE),OFF,,AUTO,AUTO)
	$(CMAKE_BUILD) $(BUILD_DIR) -j$(JOBS)

# The same tree as `build`; only the two programs are compiled.
run: deps-run
	$(call configure,$(BUILD_DIR),$(BUILD_TYPE),OFF,,AUTO,AUTO)
	$(CMAKE_BUILD) $(BUILD_DIR) -j$(JOBS) --target kessolo kessolo-plain
	./$(BUILD_DIR)/kessolo

# Every build first, side by side (each is parallel inside; compiling
# shares the cores well), then the runs. Targets that go at once print
# their output in one piece each, when they end (-Otarget).
test: deps-test
	$(MAKE) -j$(words $(TEST_BUILDS)) -Otarget $(TEST_BUILDS)
	$(MAKE) -j$(RUNS_AT_ONCE) $(if $(filter-out 1,$(RUNS_AT_ONCE)),-Otarget) $(TEST_RUNS)

# The same tree as `build`, with warnings as errors.
build-tests: deps-test
	$(call configure,$(BUILD_DIR),$(BUILD_TYPE),ON,,ON,ON)
	$(CMAKE_BUILD) $(BUILD_DIR) -j$(JOBS)

# $(call expect_compat,BUILD_DIR,WHAT): stops unless the probe binary of
# BUILD_DIR loads sdl12-compat (whose library, unlike the classic one, holds
# SDL12COMPAT_* names), then prints "== WHAT against ...".
define expect_compat
@lib=$$(env -u LD_LIBRARY_PATH ldd $(1)/$(SDL_PROBE) | awk '$$1 == "libSDL-1.2.so.0" { print $$3 }'); \
	if [[ -z $$lib ]] || ! grep -q SDL12COMPAT "$$lib"; then \
	  echo "error: $(1)/$(SDL_PROBE) does not load sdl12-compat (libSDL-1.2.so.0 => '$$lib')" >&2; exit 1; \
	fi; \
	echo "== $(2) against sdl12-compat ($$lib -> $$(readlink -f "$$lib"))"
endef

# The whole suite against the installed SDL 1.2, sdl12-compat.
test-compat: build-tests
	$(call expect_compat,$(BUILD_DIR),tests)
	$(RUN_CTEST) $(BUILD_DIR) env -u LD_LIBRARY_PATH

# The whole suite a second time, against the classic SDL 1.2.15 library
# unpacked into the build.
test-classic: build-tests
	@dir=$$(scripts/classic-sdl $(CLASSIC_SDL_DIR)); \
	lib=$$(LD_LIBRARY_PATH=$$dir ldd $(BUILD_DIR)/$(SDL_PROBE) | awk '$$1 == "libSDL-1.2.so.0" { print $$3 }'); \
	if [[ $$lib != "$$dir/libSDL-1.2.so.0" ]] || grep -q SDL12COMPAT "$$lib"; then \
	  echo "error: $(SDL_PROBE) does not load the classic library from $$dir (libSDL-1.2.so.0 => '$$lib')" >&2; exit 1; \
	fi; \
	echo "== tests against classic SDL 1.2.15 (LD_LIBRARY_PATH=$$dir, $$lib -> $$(readlink -f "$$lib"))"; \
	$(RUN_CTEST) $(BUILD_DIR) env LD_LIBRARY_PATH=$$dir

# The tests built with AddressSanitizer and UndefinedBehaviorSanitizer, run
# against sdl12-compat. Benchmarks are left out: they measure nothing there.
build-asan: deps-test
	$(call configure,$(ASAN_DIR),Debug,ON,address$(comma)undefined,ON,OFF)
	$(CMAKE_BUILD) $(ASAN_DIR) -j$(JOBS)

test-asan: build-asan
	$(call expect_compat,$(ASAN_DIR),tests with AddressSanitizer and UndefinedBehaviorSanitizer)
	@echo "   ASAN_OPTIONS=$(ASAN_OPTIONS) UBSAN_OPTIONS=$(UBSAN_OPTIONS) LSAN_OPTIONS=$(LSAN_OPTIONS)"
	@$(RUN_CTEST) $(ASAN_DIR) env -u LD_LIBRARY_PATH \
	  ASAN_OPTIONS='$(ASAN_OPTIONS)' UBSAN_OPTIONS='$(UBSAN_OPTIONS)' LSAN_OPTIONS='$(LSAN_OPTIONS)'

# The C++ sources follow .clang-format; the desktop entry, the manual pages
# and the AppStream metainfo pass their validators. A metainfo file without
# a content rating is an error here; the validator itself only notes it.
# The Python files (*.py and the scripts that start with a python "#!")
# pass pyflakes3, the shell scripts shellcheck; the includes between the
# units of sdl/ run one way only (scripts/check-layers). Last, every source
# file must name its licence (test-spdx).
# $(call first_line_is,INTERPRETER): an awk command that prints those of
# its files whose "#!" line runs INTERPRETER (an extended regex).
first_line_is = awk 'FNR == 1 { if ($$0 ~ "^\#!(.*[/ ])?$(1)[0-9.]*( |$$)") print FILENAME; nextfile }'
test-lint: deps-test
	@echo "== formatting, desktop entry, manual pages, metainfo"
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
	desktop-file-validate data/kessolo.desktop
	appstreamcli validate --no-net --override=content-rating-missing=error data/*.metainfo.xml
	for m in man/*.1; do out=$$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -l "$$m" 2>&1 >/dev/null); \
	  if [ -n "$$out" ]; then echo "$$m: $$out"; exit 1; fi; done
	@echo "== Python (pyflakes3), shell scripts (shellcheck), the units' includes"
	{ git ls-files -z '*.py'; git ls-files -z | xargs -0 $(call first_line_is,python) | tr '\n' '\0'; } \
	  | xargs -0 pyflakes3
	git ls-files -z | xargs -0 $(call first_line_is,(ba)?sh) | tr '\n' '\0' | xargs -0 shellcheck
	scripts/check-layers
	scripts/check-spdx

# Every tracked source file (C++, Python, shell, CMake, make) carries the
# SPDX identifier of the project's licence at its top.
test-spdx:
	scripts/check-spdx

# Each fuzzer runs for a bounded time from the seed corpus in fuzz/corpus;
# a crash, leak or sanitizer report fails the run.
FUZZ_SECONDS ?= 60

build-fuzz: deps-test
	scripts/run-fuzzers --build-only

test-fuzz: build-fuzz
	$(BESIDE) scripts/run-fuzzers $(FUZZ_SECONDS)

# The tests built with ThreadSanitizer, run against sdl12-compat, the SDL
# 1.2 the programs are built with. All of them run: the three GoogleTest
# binaries open windows on SDL's dummy driver (and one posts events from a
# thread of its own), and the programs that the end-to-end tests start inherit
# TSAN_OPTIONS. A report fails its process (exit code 66) and is also
# written to a file in TSAN_REPORTS, so that a program an end-to-end test
# kills at its end cannot hide one. Reports proven to lie inside SDL are
# suppressed in TSAN_SUPPRESSIONS, each with its reason. Build and tests run
# without address space randomisation: on kernels with many mmap random
# bits the GCC 12 runtime stops with "unexpected memory mapping", and the
# build runs the test binaries too (test discovery).
TSAN_SUPPRESSIONS := tests/tsan.supp
TSAN_REPORTS := $(TSAN_DIR)/tsan-reports
TSAN_OPTIONS := print_suppressions=0:halt_on_error=1:second_deadlock_stack=1:exitcode=66:suppressions=$(CURDIR)/$(TSAN_SUPPRESSIONS):log_path=$(CURDIR)/$(TSAN_REPORTS)/report
NO_ASLR := setarch $(shell uname -m) -R

build-tsan: deps-test
	$(call configure,$(TSAN_DIR),RelWithDebInfo,ON,thread,ON,OFF)
	$(NO_ASLR) $(CMAKE_BUILD) $(TSAN_DIR) -j$(JOBS)

test-tsan: build-tsan
	$(call expect_compat,$(TSAN_DIR),tests with ThreadSanitizer)
	@echo "   TSAN_OPTIONS=$(TSAN_OPTIONS)"
	@rm -rf $(TSAN_REPORTS) && mkdir -p $(TSAN_REPORTS)
	@status=0; \
	  $(RUN_CTEST) $(TSAN_DIR) env -u LD_LIBRARY_PATH TSAN_OPTIONS='$(TSAN_OPTIONS)' $(NO_ASLR) || status=$$?; \
	  if compgen -G '$(TSAN_REPORTS)/report*' >/dev/null; then \
	    for f in $(TSAN_REPORTS)/report*; do echo "== $$f"; cat "$$f"; done; \
	    echo "error: ThreadSanitizer reported; see above (kept in $(TSAN_REPORTS))" >&2; \
	    exit 1; \
	  fi; \
	  exit $$status

# The Debian package of the two programs, from a Release build without
# tests and benchmarks in DEB_DIR, compiled with the flags Debian builds
# its own packages with (dpkg-buildflags, all hardening on). CPack's DEB
# generator (cmake/package.cmake) writes DEB_DIR/kessolo_<version>_<arch>.deb.
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get

deb: deps-run
	$(call configure,$(DEB_DIR),Release,OFF,,OFF,OFF) \
	  -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)"
	$(CMAKE_BUILD) $(DEB_DIR) -j$(JOBS)
	rm -f $(DEB_DIR)/*.deb
	cd $(DEB_DIR) && cpack -G DEB

# The package against the install it was made from: files, control fields,
# dependencies, metainfo, lintian (scripts/check-deb).
test-package: deps-test deb
	$(BESIDE) scripts/check-deb $(DEB_DIR)

clean:
	rm -rf $(BUILD_DIRS)
