// The WebDriver handle of the bar page "main". The hidden windows' pages begin loading as the bar's page
// loads, and a probe that lands in one of them as it navigates fails; that counts as not found yet.
import { until } from "../../tests/e2e/support/program.mjs";

export async function mainHandle(wd) {
  return until(async () => (await wd.handleOf("main").catch(() => undefined)) || undefined, "the bar page");
}
