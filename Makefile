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
