// Driving the course forms in the real app: dialogs, chapters, uploads through the test build's
// open dialog (answered from a file this module writes, set up when it is imported).
import assert from "node:assert/strict";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By, Key, until } from "selenium-webdriver";
import { gone, invoke } from "./harness.mjs";

/** The folder the picked files lie in; `pickNext` names the files the next open dialog answers. */
export const picks = mkdtempSync(join(tmpdir(), "varno-picks-"));
const answers = join(picks, "answers.json");
process.env.VARNO_TEST_DIALOG_ANSWERS = answers;
export const pickNext = (...names) => writeFileSync(answers, JSON.stringify([names.map((n) => join(picks, n))]));
/** The next open dialogs answer one file each, in order. */
export const pickEach = (...names) => writeFileSync(answers, JSON.stringify(names.map((n) => join(picks, n))));

export const sql = async (driver, query, values = []) => {
  const answer = await invoke(driver, "plugin:sql|select", { db: "sqlite:varno.db", query, values });
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value;
};
export const xpathText = (text) => By.xpath(`//*[normalize-space(text())=${JSON.stringify(text)}]`);

/** Clicks what `locator` finds, again if the page redrew it in between. */
export async function click(driver, locator) {
  await driver.wait(async () => {
    try {
      const element = await driver.findElement(locator);
      await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", element);
      await element.click();
      return true;
    } catch (error) {
      if (error.name === "StaleElementReferenceError" || error.name === "NoSuchElementError") return false;
      throw error;
    }
  }, 10000);
}
/** Waits for `check`, counting a redrawn (stale) element as not yet. */
export function settle(driver, check, ms = 10000) {
  return driver.wait(async () => {
    try {
      return await check();
    } catch (error) {
      if (error.name === "StaleElementReferenceError" || error.name === "NoSuchElementError") return false;
      throw error;
    }
  }, ms);
}
export const noDialog = (driver) => gone(driver, "[role='dialog']");

/** The open dialog's field with `placeholder`, once it shows. */
export async function dialogField(driver, placeholder) {
  const field = await driver.wait(
    until.elementLocated(By.css(`input[placeholder='${placeholder}']`)),
    15000,
    `no dialog field "${placeholder}"`,
  );
  await driver.wait(until.elementIsVisible(field), 15000, `the dialog field "${placeholder}" stayed hidden`);
  return field;
}

export async function nameInDialog(driver, placeholder, text) {
  await (await dialogField(driver, placeholder)).sendKeys(text, Key.ENTER);
  await noDialog(driver);
}

export const CHAPTER_PLACEHOLDER = "Bab 1, Bab 2 : Belajar perkalian / Lainnya...";
export const babCards = (driver) => driver.findElements(By.css("[data-testid='bab-card']"));
export const babNames = (driver) =>
  driver.executeScript(
    `return [...document.querySelectorAll('[data-testid="bab-card"] h4')].map((h) => h.textContent)`,
  );

export async function upload(driver, babIndex, kind, ...names) {
  pickNext(...names);
  const card = (await babCards(driver))[babIndex];
  const section = await card.findElement(By.css(`[data-testid='${kind}-section']`));
  const before = (await section.findElements(By.css(`[data-testid='${kind}-row']`))).length;
  const button = await section.findElement(By.xpath(".//button[contains(., 'Klik')]"));
  await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", button);
  await button.click();
  await driver.wait(
    async () => (await section.findElements(By.css(`[data-testid='${kind}-row']`))).length === before + names.length,
    15000,
    `the ${kind} rows of ${names.join(", ")} did not appear`,
  );
}

/** Opens the add-course form of the (only) class from the catalogue's "Create Materi" tab. */
export async function openAddCourseForm(driver) {
  await driver.findElement(By.css("aside a[href^='/dashboard/pembelajaran']")).click();
  await (await driver.wait(until.elementLocated(By.xpath("//a[normalize-space(.)='Create Materi']")), 10000)).click();
  await (
    await driver.wait(until.elementLocated(By.xpath("//button[normalize-space(.)='Tambah Materi']")), 10000)
  ).click();
  await driver.wait(until.elementLocated(xpathText("Tambahkan Bab untuk bisa memulai pembelajarana")), 10000);
}

export async function addBab(driver, name) {
  await click(driver, By.xpath("//button[normalize-space(.)='Tambah Bab']"));
  await nameInDialog(driver, CHAPTER_PLACEHOLDER, name);
}

export const saveButton = (driver) =>
  driver.findElement(By.xpath("//button[starts-with(normalize-space(.), 'Simpan')]"));
/** Waits until the form's save button takes a press (its picked files' rows checked first). */
export const saveEnabled = (driver, ms = 15000) =>
  driver.wait(() => saveButton(driver).isEnabled(), ms, "the save button stayed disabled");
