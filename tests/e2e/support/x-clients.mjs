// The test's own X clients and what the X server says of them, read with the X tools under the test's
// environment (its display and home).
import { execFileSync, spawn } from "node:child_process";
import { until } from "./program.mjs";

export function xClients(env) {
  const started = [];
  const tool = (program, args) => execFileSync(program, args, { env }).toString();
  const clientIds = () =>
    [...tool("xprop", ["-root", "_NET_CLIENT_LIST"]).matchAll(/0x[0-9a-f]+/g)].map((m) => Number(m[0]));

  // Starts an X program and resolves with its first window the window manager manages.
  async function start(argv) {
    const before = new Set(clientIds());
    started.push(spawn(argv[0], argv.slice(1), { env, stdio: "ignore" }));
    let window;
    await until(() => (window = clientIds().find((id) => !before.has(id))) !== undefined, `a window of ${argv[0]}`);
    return window;
  }

  // An X window (a client, or any other by its id) as the server has it: where it lies on the root, its
  // size, and whether it is shown.
  function geometry(window) {
    const info = tool("xwininfo", ["-id", String(window)]);
    const number = (label) => Number(info.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1]);
    return {
      x: number("Absolute upper-left X"),
      y: number("Absolute upper-left Y"),
      w: number("Width"),
      h: number("Height"),
      viewable: info.includes("Map State: IsViewable"),
    };
  }

  // A window's outer rectangle on screen: its client area grown by the window manager's frame.
  function outerRect(window) {
    const area = geometry(window);
    const extents = tool("xprop", ["-id", String(window), "_NET_FRAME_EXTENTS"]).match(/(\d+), (\d+), (\d+), (\d+)/);
    const [left, right, top, bottom] = extents ? extents.slice(1).map(Number) : [0, 0, 0, 0];
    return { x: area.x - left, y: area.y - top, w: area.w + left + right, h: area.h + top + bottom };
  }

  // The window manager's frame around a client: the child of the root that holds it.
  function frameOf(window) {
    let id = String(window);
    for (;;) {
      const tree = tool("xwininfo", ["-tree", "-id", id]);
      const parent = tree.match(/Parent window id: (0x[0-9a-f]+)/)[1];
      if (tree.includes(`Parent window id: ${parent} (the root window)`)) return id;
      id = parent;
    }
  }

  const stopAll = () => {
    for (const program of started) program.kill();
  };

  return { tool, clientIds, start, geometry, outerRect, frameOf, stopAll };
}
