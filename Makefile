# make test   install what is missing, build a sanitized debug tree, run every test
# make bench  build an optimised tree and run the benchmarks
# make demo   install what is missing, build an optimised tree and open the application in demo mode
# make fuzz   build the fuzz tree (clang) and run every fuzz target for FUZZ_SECONDS each

JOBS ?= $(shell nproc)
DEBUG_DIR := build/debug
RELEASE_DIR := build/release
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 3

.PHONY: deps test bench demo fuzz clean

deps:
	scripts/install-deps

# The fuzz targets replay their seeds here; fuzzing itself needs the clang tree of make fuzz.
# Line tables are all the sanitizers' reports need, and build faster than full debug info.
test: deps
	cmake -S . -B $(DEBUG_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DQUILLFEN_SANITIZE=ON
	cmake --build $(DEBUG_DIR) -j $(JOBS)
	cd $(DEBUG_DIR) && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target benchmarks
	cmake --build $(RELEASE_DIR) --target run-benchmarks

# A demo works in a private folder of its own; the home in the build tree keeps what it launches
# (a normal copy, the relay) away from the user's files as well.
demo: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target quillfen
	mkdir -p $(RELEASE_DIR)/demo-home
	QUILLFEN_HOME="$(CURDIR)/$(RELEASE_DIR)/demo-home" $(RELEASE_DIR)/src/quillfen -demo

fuzz: deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
		-DQUILLFEN_SANITIZE=ON -DQUILLFEN_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	tests/fuzz/run $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_JOBS)

clean:
	rm -rf build
