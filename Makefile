# The two commands a newcomer needs: `make play` and `make test`.
# Both install what is missing on a Debian machine, configure and build.

PACKAGES := libsdl2-dev libepoxy-dev xvfb xauth libopenal-dev libbullet-dev librecast-dev \
  libsqlite3-dev sqlite3 nlohmann-json3-dev libglm-dev libstb-dev fonts-dejavu-core googletest \
  libgtest-dev libgmock-dev libbenchmark-dev cmake g++ make pkg-config libgl1-mesa-dri libegl-dev \
  libgl-dev

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD := build
ASAN_BUILD := build-asan
BENCH_BUILD := build-bench
CMAKE_FLAGS ?=
ARGS ?=

.PHONY: play test bench build deps asan-test unit-test clean format

play: build
	./$(BUILD)/lanerunner $(ARGS)

test: unit-test asan-test

unit-test: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLR_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer.
asan-test: deps
	@# Warnings are errors in the plain build; GCC's sanitizer builds raise false
	@# maybe-uninitialized warnings inside the standard library, so not here.
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DLR_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS)

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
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

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing missing packages:" $$missing; \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	  else \
	    echo "Missing packages. Run:"; echo "  sudo apt-get install -y --no-install-recommends" $$missing; exit 1; \
	  fi; \
	fi

format:
	find engine game tests bench tools -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD)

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
	@missing=$$(for p in $(FUZZ_PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing missing packages:" $$missing; \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	  else \
	    echo "Missing packages. Run:"; echo "  sudo apt-get install -y --no-install-recommends" $$missing; exit 1; \
	  fi; \
	fi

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
