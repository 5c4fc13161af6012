# The two commands: `make run` plays the game, `make test` runs every test.
BUILD_TYPE ?= Release
ifeq ($(SANITIZE),1)
  BUILD_DIR ?= build/sanitize
  CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVERRUN_SANITIZE=ON
else
  BUILD_DIR ?= build/$(BUILD_TYPE)
  CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
endif
JOBS ?= $(shell nproc)

.PHONY: all bootstrap build run test bench fuzz contact-sheet clean

all: build

bootstrap:
	@scripts/bootstrap

build: bootstrap
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@scripts/run-game $(BUILD_DIR)/app/overrun $(ARGS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# libFuzzer harnesses (clang) for FUZZ_SECONDS each; afterwards `make test` also runs each
# for 20 s, as CI does.
FUZZ_SECONDS ?= 60
fuzz: bootstrap
	@scripts/fuzz $(FUZZ_SECONDS)

bench: build
	@$(BUILD_DIR)/bench/overrun_bench

# Every zombie kind and every gun as the game draws them, the street mid-wave, the hero's
# view and the gun screen, into docs/ (on a private X server).
contact-sheet: build
	@xvfb-run -a -s "-screen 0 1920x1080x24" $(BUILD_DIR)/tools/contactsheet/contact_sheet zombies docs/zombies_contact_sheet.png
	@rm -rf build/contact_sheet_data
	@xvfb-run -a -s "-screen 0 1280x720x24" $(BUILD_DIR)/app/overrun --size 1280x720 --frames 940 \
	  --screenshot docs/zombies_in_mission.png --data-dir build/contact_sheet_data \
	  --script tests/scenarios/zombies_in_view.txt >/dev/null 2>&1
	@xvfb-run -a -s "-screen 0 2400x1400x24" $(BUILD_DIR)/tools/contactsheet/contact_sheet guns docs/guns_contact_sheet.png
	@rm -rf build/contact_sheet_data
	@xvfb-run -a -s "-screen 0 1280x720x24" $(BUILD_DIR)/app/overrun --size 1280x720 \
	  --data-dir build/contact_sheet_data --script tools/contactsheet/guns_in_view.txt >/dev/null 2>&1

clean:
	rm -rf build
