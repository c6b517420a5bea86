import "@/components/testing/dom";
import { render, screen, within } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import { homeAction, homeStore } from "../stores/home.store";
import { HomeMainLayout } from "./home-main.layout";

afterEach(() => homeAction.reset());

const cards = () =>
  screen.getAllByTestId("home-counter").map((card) => {
    const [, name, count] = within(card)
      .getAllByText(/.+/)
      .map((el) => el.textContent);
    return [name, count];
  });

it("shows the five counters in order, an absent count as 0, and the blank profile picture", () => {
  homeStore.setState({ feature_count: { total_rekaman: 3 } });
  render(<HomeMainLayout />);
  expect(screen.getByRole("heading", { name: "Dashboard" })).toBeInTheDocument();
  expect(screen.getByAltText("Home Image")).toBeInTheDocument();
  expect(screen.getByText("Informasi")).toBeInTheDocument();
  expect(screen.getByTestId("blank-profile")).toBeInTheDocument();
  expect(cards()).toEqual([
    ["Kelas", "0"],
    ["Pembelajaran", "0"],
    ["Buku Digital", "0"],
    ["Modul Ajar", "0"],
    ["Rekaman Materi", "3"],
  ]);
});

it("shows the profile photo once there is one", () => {
  render(<HomeMainLayout profile_blob="asset://localhost/%2Fdata%2Fprofile.png" />);
  expect(screen.getByAltText("Foto profil")).toHaveAttribute("src", "asset://localhost/%2Fdata%2Fprofile.png");
  expect(screen.queryByTestId("blank-profile")).toBeNull();
});
