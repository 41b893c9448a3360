# The two commands a new machine needs: `make run` and `make test`.
# Both install what is missing first (scripts/install-deps).

JOBS    ?= $(shell nproc)
RELEASE := build/release
ASAN    := build/asan
# CI turns warnings into errors; locally they stay warnings.
WERROR  := $(if $(CI),ON,OFF)
CMAKE_COMMON := -DQM_WERROR=$(WERROR) -Wno-dev
CTEST_FLAGS  := --output-on-failure --timeout 300 -j $(JOBS)
RUN_ARGS ?=

.PHONY: run test deps build build-asan bench fuzz format clean

deps:
	@scripts/install-deps

$(RELEASE)/CMakeCache.txt: | deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_COMMON)

$(ASAN)/CMakeCache.txt: | deps
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON -DQM_BENCH=OFF $(CMAKE_COMMON)

build: deps $(RELEASE)/CMakeCache.txt
	cmake --build $(RELEASE) -j $(JOBS)

build-asan: deps $(ASAN)/CMakeCache.txt
	cmake --build $(ASAN) -j $(JOBS)

# Plays the game in a window; with no display it falls back to a headless run.
run: build
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: no display found, running headless for 600 frames instead"; \
	  $(RELEASE)/app/quillmoor --headless --frames 600 $(RUN_ARGS); \
	else \
	  $(RELEASE)/app/quillmoor $(RUN_ARGS); \
	fi

# Every test, in the optimised build and again under ASan + UBSan.
test: build build-asan
	cd $(RELEASE) && ctest $(CTEST_FLAGS)
	cd $(ASAN) && ctest $(CTEST_FLAGS)

bench: build
	@for b in $$(find $(RELEASE)/bench -type f -executable -name 'bench_*' | sort); do \
	  echo "== $$b"; $$b --benchmark_min_time=0.2 || exit 1; \
	done

# Coverage-guided fuzzing of the readers of outside text, FUZZ_SECONDS each
# (clang's libFuzzer). The corpus grows in build/fuzz/corpus between runs.
FUZZ := build/fuzz
FUZZ_SECONDS ?= 60
FUZZERS := fuzz_server_rewards fuzz_snapshot fuzz_player_document fuzz_level
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_FUZZ=ON -DQM_BENCH=OFF -Wno-dev
	cmake --build $(FUZZ) -j $(JOBS) --target $(FUZZERS)
	@for f in $(FUZZERS); do \
	  mkdir -p $(FUZZ)/corpus/$$f; \
	  echo "== $$f ($(FUZZ_SECONDS) s)"; \
	  $(FUZZ)/tests/fuzz/$$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    $(FUZZ)/corpus/$$f tests/fuzz/seeds/$$f || exit 1; \
	done

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
