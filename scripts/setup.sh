#!/bin/sh
# Installs everything needed to build, run and test the game on Debian 12.
set -e
export DEBIAN_FRONTEND=noninteractive
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
    build-essential cmake pkg-config git \
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev \
    libcereal-dev rapidjson-dev libpugixml-dev libexpat1-dev libstb-dev \
    librsvg2-dev lame fonts-comfortaa fonts-lato fonts-paratype fonts-dejavu-core \
    libgtest-dev libgmock-dev libbenchmark-dev \
    clang libclang-rt-14-dev default-jdk-headless xvfb xdg-utils \
    nats-server libnats-dev openssl whois
