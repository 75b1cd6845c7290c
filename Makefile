# VarnelTeam console: the two commands a developer needs are `make run` and `make test`.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
# The service address the user interface and the host are built for; the stand-in listens here.
export API_ORIGIN ?= http://127.0.0.1:5080
BUILD := build

.PHONY: all bootstrap ui build build-asan build-fuzz test test-fast run bench format clean

all: build

bootstrap:
	@scripts/bootstrap.sh

# The user interface build is what the host embeds and what the stand-in serves.
ui: bootstrap
	cd ui && VITE_API_ORIGIN=$(API_ORIGIN) npm run --silent build

$(BUILD)/CMakeCache.txt:
	cmake -G Ninja -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_API_ORIGIN=$(API_ORIGIN) -DVT_ASSETS_DIR=$(CURDIR)/build/ui

build: ui $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The host core again, under AddressSanitizer and UBSan.
build-asan: bootstrap
	cmake -G Ninja -S . -B $(BUILD)/asan -DCMAKE_BUILD_TYPE=Debug -DVT_SANITIZE=ON -DVT_GUI=OFF -DVT_STAND_IN=OFF -DVT_API_ORIGIN=$(API_ORIGIN)
	cmake --build $(BUILD)/asan -j $(JOBS)

# libFuzzer targets need clang; they are built in a tree of their own. It is only ever built
# whole and cold, so sources are compiled in batches: each batch instantiates Asio, Beast and
# the JSON library once instead of once per file (a quarter of the time).
build-fuzz: bootstrap
	CXX=clang++-19 CC=clang-19 cmake -G Ninja -S . -B $(BUILD)/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_FUZZ=ON -DVT_GUI=OFF -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 -DVT_API_ORIGIN=$(API_ORIGIN)
	cmake --build $(BUILD)/fuzz -j $(JOBS)

# Every build and suite, each timed (the runner builds, so its summary shows the builds too).
test:
	scripts/test.sh

# The developer's loop: the main tree, Vitest and the C++ unit tests.
test-fast:
	scripts/test.sh --fast

run: build
	scripts/run.sh

bench: build
	scripts/bench.sh

# The house style: clang-format for C++, prettier for the UI (`scripts/format.sh --check` only checks).
format: bootstrap
	scripts/format.sh

clean:
	rm -rf $(BUILD)
