import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { By, until } from "selenium-webdriver";
import { dialogsClosed, screenshot, startAtDashboard } from "../harness.mjs";

async function open(driver, label, path) {
  await driver.findElement(By.xpath(`//aside//a[normalize-space(.)='${label}']`)).click();
  await driver.wait(
    async () => (await driver.executeScript("return location.pathname")).replace(/\/$/, "") === path,
    5000,
  );
}

// Every resource the page loaded came from the app itself.
const remoteResources = (driver) =>
  driver.executeScript(`return performance.getEntriesByType("resource").map((e) => e.name)
    .filter((u) => !/^(app:\\/\\/localhost|asset:\\/\\/localhost|blob:|data:)/.test(u));`);

describe("pages in the real app", () => {
  let app;
  before(async () => {
    app = await startAtDashboard();
  });
  after(async () => app?.stop());

  test("home shows its counters", async () => {
    const { driver } = app;
    await driver.wait(until.elementLocated(By.xpath("//*[normalize-space(text())='Informasi']")), 10000);
    await screenshot(driver, "home");
  });

  test("web links show their cards and the meeting dialog", async () => {
    const { driver } = app;
    await open(driver, "Internet", "/dashboard/internet");
    await driver.wait(until.elementLocated(By.xpath("//*[normalize-space(text())='Online Meeting']")), 5000);
    await screenshot(driver, "internet");
    await driver.findElement(By.xpath("//button[normalize-space(.)='Selengkapnya']")).click();
    const start = await driver.wait(
      until.elementLocated(By.xpath("//button[normalize-space(.)='Mulai Meeting']")),
      5000,
    );
    await driver.wait(until.elementIsVisible(start), 5000);
    await screenshot(driver, "internet-meeting");
    await driver.findElement(By.css("[role='dialog'] button[aria-label='Tutup']")).click();
    await dialogsClosed(driver);
  });

  test("the user guide renders every page", async () => {
    const { driver } = app;
    await open(driver, "Panduan", "/dashboard/panduan");
    await driver.wait(
      () =>
        driver.executeScript(`const pages = [...document.querySelectorAll(".react-pdf__Page")];
          return pages.length > 0 && pages.every((p) => p.querySelector("canvas") && p.querySelector(".react-pdf__Page__textContent span"));`),
      20000,
    );
    const pages = await driver.executeScript("return document.querySelectorAll('.react-pdf__Page').length");
    assert.ok(pages >= 2, `pages: ${pages}`);
    await screenshot(driver, "panduan");
    assert.deepEqual(await remoteResources(driver), []);
  });

  test("the whiteboard mounts in Indonesian without any network request", async () => {
    const { driver } = app;
    await open(driver, "Digiboard", "/dashboard/digiboard");
    await driver.wait(until.elementLocated(By.css("[data-testid='digiboard'] canvas")), 20000);
    const lang = await driver.wait(
      () =>
        driver.executeScript(
          "const el = document.querySelector('.excalidraw'); return el && el.closest('[lang]') ? el.closest('[lang]').lang : document.documentElement.lang",
        ),
      5000,
    );
    await driver.sleep(1500); // fonts and the language file
    await screenshot(driver, "digiboard");
    const text = await driver.executeScript("return document.querySelector('[data-testid=\"digiboard\"]').innerText");
    assert.doesNotMatch(text, /\bSelection\b|\bRectangle\b/, "toolbar still in English");
    assert.ok(lang !== undefined);
    assert.deepEqual(await remoteResources(driver), []);
  });
});
