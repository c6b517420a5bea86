import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, describe, test } from "node:test";
import { By, until } from "selenium-webdriver";
import { hostProcessesOf, screenshot, sleep, startAtDashboard } from "../harness.mjs";

describe("the dashboard frame in the real app", () => {
  let app;
  before(async () => {
    app = await startAtDashboard();
  });
  after(async () => app?.stop());

  test("sidebar and top bar are shown; every sidebar link navigates with the right padding", async () => {
    const { driver } = app;
    await driver.wait(until.elementLocated(By.css("aside nav")), 10000);
    await driver.wait(until.elementLocated(By.css('button[aria-label="Tutup aplikasi"]')), 10000);
    const version = await driver.wait(until.elementLocated(By.xpath("//p[starts-with(., 'Version: ')]")), 10000);
    const { version: released } = JSON.parse(readFileSync(new URL("../../web/package.json", import.meta.url)));
    assert.equal(await version.getText(), "Version: " + released);
    await screenshot(driver, "dashboard-home");

    const links = [
      ["Kelas", "/dashboard/kelas", false],
      ["Lumevo", "/dashboard/pembelajaran", false],
      ["Buku Digital", "/dashboard/buku-digital", false],
      ["Modul Ajar", "/dashboard/modul-ajar", false],
      ["Digiboard", "/dashboard/digiboard", true],
      ["Rekaman Materi", "/dashboard/rekaman-materi", false],
      ["Internet", "/dashboard/internet", false],
      ["Panduan", "/dashboard/panduan", true],
      ["Pengaturan", "/dashboard/pengaturan", false],
      ["Home", "/dashboard", false],
    ];
    for (const [label, path, full] of links) {
      const link = await driver.findElement(By.xpath(`//aside//a[normalize-space(.)='${label}']`));
      await link.click();
      // The path changes first; the layout follows with the page's next drawing.
      await driver.wait(
        async () =>
          (await driver.executeScript("return location.pathname")).replace(/\/$/, "") === path &&
          (await driver.executeScript("return document.querySelector('main[data-full]')?.dataset.full")) ===
            String(full),
        20000,
        `${label}: the page at ${path} with data-full ${full}`,
      );
      const main = await driver.findElement(By.css("main[data-full]"));
      const padding = await driver.executeScript("return getComputedStyle(arguments[0]).paddingTop", main);
      assert.equal(padding === "0px", full, `${label}: padding ${padding}`);
      assert.equal(await link.getAttribute("data-active"), "true", label);
      await screenshot(driver, "page-" + path.split("/").pop());
    }
  });

  test("the exit dialog closes the app", async () => {
    const { driver } = app;
    await driver.findElement(By.css('button[aria-label="Tutup aplikasi"]')).click();
    const title = await driver.wait(
      until.elementLocated(
        By.xpath(
          "//h2[normalize-space(.)='Ingin Keluar?'] | //h3[normalize-space(.)='Ingin Keluar?'] | //*[@role='dialog']//*[normalize-space(text())='Ingin Keluar?']",
        ),
      ),
      5000,
    );
    await driver.wait(until.elementIsVisible(title), 5000);
    await sleep(400); // let the dialog finish its entrance before the picture
    await screenshot(driver, "exit-dialog");
    const exit = await driver.findElement(By.xpath("//button[normalize-space(.)='Keluar Sekarang']"));
    // The window may be gone before the click's answer arrives.
    await exit.click().catch(() => undefined);
    // This app's host, found by its data folder (another app may run on the machine meanwhile).
    await driver
      .wait(async () => hostProcessesOf(app.dataHome).length === 0, 30000)
      .catch(() => assert.deepEqual(hostProcessesOf(app.dataHome), [], "the app still runs"));
  });
});
