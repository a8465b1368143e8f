# The two commands a newcomer needs: `make play` and `make test`.
# Both install what is missing on a Debian machine, configure and build.

# Only what the build, the tests, the benchmarks or CI use (the fuzz targets
# check FUZZ_PACKAGES of their own, below).
PACKAGES := libsdl2-dev libepoxy-dev libopenal-dev libbullet-dev librecast-dev libsqlite3-dev \
  nlohmann-json3-dev libglm-dev libstb-dev libgtest-dev libgmock-dev libbenchmark-dev \
  libgl1-mesa-dri xvfb xauth cmake make pkg-config g++ clang-14 libclang-rt-14-dev \
  clang-format-14 ccache mold

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD := build
ASAN_BUILD := build-asan
CLANG_BUILD := build-clang
BENCH_BUILD := build-bench
CMAKE_FLAGS ?=
ARGS ?=

# Every build links with mold and, where ccache is found, reuses earlier
# compiles; both only speed it up.
FAST_FLAGS ?= -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=mold -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=mold \
  $(if $(shell command -v ccache 2>/dev/null),-DCMAKE_C_COMPILER_LAUNCHER=ccache \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# The leak check leaves dynamic TLS alone: clang 14's runtime misreads where
# some of glibc 2.36's dynamic TLS blocks lie (its log gives one as
# 0x2926-0x1800003a28), and its scan at exit then crashes, in whichever test
# the heap's layout puts such a block.
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1

.PHONY: play test bench build deps unit-test asan-test clang-test clean format format-check

play: build
	./$(BUILD)/lanerunner $(ARGS)

# One test pass: configure, build and run the whole suite in its own build
# folder, then print its wall time (also when it fails).
# $(call pass,NAME,FOLDER,CMAKE ARGUMENTS,TEST ENVIRONMENT)
define pass
	@start=$$(date +%s); \
	( set -ex; \
	  cmake -S . -B $(2) $(3) $(FAST_FLAGS) $(CMAKE_FLAGS); \
	  cmake --build $(2) -j $(JOBS); \
	  cd $(2) && $(4) ctest --output-on-failure -j $(JOBS) ); \
	status=$$?; echo "== $(1) pass: $$(( $$(date +%s) - start )) s wall time"; exit $$status
endef

# GCC with optimisation: the game as shipped and GCC's flow warnings; then
# clang with AddressSanitizer and UndefinedBehaviorSanitizer: memory and
# undefined behaviour at run time, and a second compiler's warnings. Each pass
# has its own folder, so `make -j test` runs them side by side safely.
test: unit-test clang-test

# The quick pass: the whole suite once, GCC, optimised.
unit-test: deps
	$(call pass,gcc,$(BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo,)

# The suite under clang 14's ASan and UBSan (float-to-int overflow included).
clang-test: deps
	$(call pass,clang-sanitize,$(CLANG_BUILD),-DCMAKE_BUILD_TYPE=Debug -DLR_SANITIZE=ON \
	  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14,$(SANITIZER_ENV))

# The same sanitizers built by GCC; not part of `make test` (see README).
asan-test: deps
	$(call pass,gcc-sanitize,$(ASAN_BUILD),-DCMAKE_BUILD_TYPE=Debug -DLR_SANITIZE=ON,$(SANITIZER_ENV))

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(FAST_FLAGS) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target lanerunner

# The engine's micro benchmarks, then the game itself in its window on Mesa's
# software renderer (offscreen and under Xvfb) against the frame, start-up,
# loading and memory goals. BENCH_ARGS go to the window benchmark
# (e.g. BENCH_ARGS="--only offscreen --frames 300").
BENCH_ARGS ?=
bench: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DLR_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target lr_bench lanerunner
	cmake -S bench/window -B $(BENCH_BUILD)/window -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH_BUILD)/window -j $(JOBS)
	LP_NUM_THREADS=2 ./$(BENCH_BUILD)/lr_bench
	./$(BENCH_BUILD)/window/window_bench --game $(BENCH_BUILD)/lanerunner \
	  --shim $(BENCH_BUILD)/window/libframeclock.so --assets assets $(BENCH_ARGS)

# Installs the Debian packages of the list that are missing (as root), or prints
# the one apt-get line to run and stops. $(call install_missing,PACKAGE LIST)
define install_missing
	@missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing missing packages:" $$missing; \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	  else \
	    echo "Missing packages. Run:"; echo "  sudo apt-get install -y --no-install-recommends" $$missing; exit 1; \
	  fi; \
	fi
endef

deps:
	$(call install_missing,$(PACKAGES))

CXX_FILES = $(shell git ls-files '*.h' '*.cpp' 2>/dev/null)

format:
	clang-format-14 -i $(CXX_FILES)

# Fails, naming the lines, where a tracked C++ file is not formatted.
format-check: deps
	@echo "clang-format-14 --dry-run -Werror over $(words $(CXX_FILES)) tracked C++ files"
	@clang-format-14 --dry-run -Werror $(CXX_FILES)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(CLANG_BUILD) $(BENCH_BUILD)

# ---- fuzzing and soak (cmake/Fuzz.cmake; docs/testing.md) -------------------
# The fuzzers need clang 14 and libFuzzer on top of the packages above; only
# these targets check for them.
FUZZ_PACKAGES := clang libfuzzer-14-dev libclang-rt-14-dev
FUZZ_BUILD := build-fuzz
FUZZ_TARGETS := content script
FUZZ_SECONDS ?= 60
# Inputs each target runs in fuzz-ci, from a fixed seed (seeds included): measured,
# about 100 s the content target and 130 s the script target here.
FUZZ_RUNS_content ?= 40000
FUZZ_RUNS_script ?= 3000
FUZZ_FLAGS ?=
SOAK_ARGS ?=
FUZZ_CCACHE := $(if $(shell command -v ccache 2>/dev/null),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Fonts are read by stb_truetype, which is not safe for untrusted fonts (its own
# docs say so); the game reads only the fonts it ships, so they are left out
# unless FUZZ_SKIP= is given. docs/testing.md has the reasons.
FUZZ_SKIP ?= f
# A finding must stop the run; UBSan prints where it was.
FUZZ_ENV := UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
  LR_FUZZ_SKIP=$(FUZZ_SKIP)

.PHONY: fuzz fuzz-ci fuzz-build fuzz-deps soak

fuzz-deps: deps
	$(call install_missing,$(FUZZ_PACKAGES))

# -O1 with asserts kept: a broken invariant is a finding too.
fuzz-build: fuzz-deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DLR_FUZZ=ON \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" $(FUZZ_CCACHE) $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target lr_fuzzers

# Seeds: fuzz/corpus/TARGET (written by fuzz/make_seeds.py) and, when there is
# one, fuzz/corpus/TARGET-grown (inputs earlier runs found, merged).
# Each target for FUZZ_SECONDS; new inputs go to $(FUZZ_BUILD)/corpus, findings
# to $(FUZZ_BUILD)/findings. Every target runs; the command fails if one found something.
fuzz: fuzz-build
	@failed=; for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t $(FUZZ_BUILD)/findings/$$t; \
	  echo "== fuzz $$t for $(FUZZ_SECONDS) s"; \
	  $(FUZZ_ENV) ./$(FUZZ_BUILD)/lr_fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=30 \
	    -dict=fuzz/$$t.dict -artifact_prefix=$(FUZZ_BUILD)/findings/$$t/ $(FUZZ_FLAGS) \
	    $(FUZZ_BUILD)/corpus/$$t fuzz/corpus/$$t $$(ls -d fuzz/corpus/$$t-grown 2>/dev/null) \
	    || failed="$$failed $$t"; \
	done; \
	if [ -n "$$failed" ]; then echo "fuzz: findings in:$$failed (see $(FUZZ_BUILD)/findings)"; exit 1; fi

# A fixed count of inputs from a fixed seed, stopping at the first finding.
# New inputs go to a scratch folder, emptied first, so every run is the same.
fuzz-ci: fuzz-build
	@set -e; $(foreach t,$(FUZZ_TARGETS), \
	  rm -rf $(FUZZ_BUILD)/ci-corpus/$(t); mkdir -p $(FUZZ_BUILD)/ci-corpus/$(t) $(FUZZ_BUILD)/findings/$(t); \
	  echo "== fuzz-ci $(t): $(FUZZ_RUNS_$(t)) inputs"; \
	  $(FUZZ_ENV) ./$(FUZZ_BUILD)/lr_fuzz_$(t) -runs=$(FUZZ_RUNS_$(t)) -seed=1 -timeout=30 \
	    -dict=fuzz/$(t).dict -artifact_prefix=$(FUZZ_BUILD)/findings/$(t)/ $(FUZZ_FLAGS) \
	    $(FUZZ_BUILD)/ci-corpus/$(t) fuzz/corpus/$(t) $(wildcard fuzz/corpus/$(t)-grown);)

# A million headless frames of the run scene under a random bot, memory watched
# (about half a minute here). Built in the plain build folder, so after `make
# test` it costs one more program, not another build.
soak: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target lr_soak
	./$(BUILD)/lr_soak $(SOAK_ARGS)
