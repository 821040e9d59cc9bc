// Data folders a user's disk can give the program: one on a disk that is read-only from the start or
// turns read-only while the program runs (as a file system does after an error), and one on a full disk.
// Each is a small file system of its own mounted on the folder, so the program meets the very errors the
// system gives (EROFS, ENOSPC), on the files it holds open too: an ext4 image on a loop device for the
// read-only disk (the only kind that can be made read-only under files open for writing) and a tmpfs for
// the full one. Mounting needs root with the right to mount, as the tests have on this project's machines.
import { execFile } from "node:child_process";
import { mkdtemp, open, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { promisify } from "node:util";

const run = promisify(execFile);
const FILL_CHUNK = Buffer.alloc(4096, 0x20);
const IMAGE_BYTES = 16 * 1024 * 1024;

async function attempt(command, args) {
  try {
    await run(command, args);
    return true;
  } catch {
    return false;
  }
}

// Whether this test may mount both kinds of file system; nothing stays mounted after the check.
export async function canMount() {
  const probe = await mkdtemp(path.join(tmpdir(), "nivolet-mount-probe-"));
  const image = `${probe}.img`;
  try {
    if (!(await attempt("mount", ["-t", "tmpfs", "-o", "size=64k", "tmpfs", probe]))) return false;
    await run("umount", [probe]);
    await run("truncate", ["-s", String(IMAGE_BYTES), image]);
    if (!(await attempt("mkfs.ext4", ["-q", "-F", image]))) return false;
    if (!(await attempt("mount", ["-o", "loop", image, probe]))) return false;
    await run("umount", [probe]);
    return true;
  } finally {
    await rm(probe, { recursive: true, force: true });
    await rm(image, { force: true });
  }
}

async function putFiles(folder, files) {
  for (const [name, text] of Object.entries(files)) await writeFile(path.join(folder, name), text);
}

// An ext4 file system on `folder`, holding the given files; `readOnly()` turns it read-only at once,
// open files included, as the kernel does when the disk reports an error.
export async function diskThatTurnsReadOnly(folder, files = {}) {
  const image = `${folder}.img`;
  await run("truncate", ["-s", String(IMAGE_BYTES), image]);
  await run("mkfs.ext4", ["-q", "-F", image]);
  await run("mount", ["-o", "loop", image, folder]);
  await putFiles(folder, files);
  return {
    readOnly: () => run("mount", ["-o", "remount,abort", folder]),
    // The web processes may still hold files there as the program ends.
    async unmount() {
      await run("umount", ["--lazy", folder]);
      await rm(image, { force: true });
    },
  };
}

// A tmpfs of `bytes` on `folder`, holding the given files, then filled until it takes no more.
export async function fullDisk(folder, bytes, files = {}) {
  await run("mount", ["-t", "tmpfs", "-o", `size=${bytes},mode=0755`, "tmpfs", folder]);
  await putFiles(folder, files);
  const filler = await open(path.join(folder, "filler"), "w");
  try {
    for (;;) await filler.write(FILL_CHUNK);
  } catch (error) {
    if (error.code !== "ENOSPC") throw error;
  } finally {
    await filler.close().catch(() => {});
  }
  return { unmount: () => run("umount", ["--lazy", folder]) };
}
